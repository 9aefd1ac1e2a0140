#pragma once
// A number shown as a fixed row of digit clips, leading zeros included; digits beyond the
// row's width are dropped. Frames 0 to 9 of the template are the digits.

#include <string>
#include <vector>

class OClip;
class OEngine;

class AClipNum {
public:
    AClipNum(OEngine* owner, const OClip* digits, int value, int digit_count, double x, double y, int spacing,
             int z);
    // The digits come from a clip file.
    AClipNum(OEngine* owner, const std::string& clip_file, int value, int digit_count, double x, double y,
             int spacing, int z);
    virtual ~AClipNum();

    AClipNum(const AClipNum&) = delete;
    AClipNum& operator=(const AClipNum&) = delete;

    // The flag changes nothing in what is shown.
    void SetValue(int value, bool flag = false);
    void FreeTemplate();

    double m_x = 0;
    double m_y = 0;
    double m_z = 0;
    int m_digit_count = 0;
    std::vector<OClip*> m_digits;  // most significant first
    OEngine* m_owner = nullptr;
    OClip* m_template = nullptr;  // owned
    // May be negative: the digits overlap.
    int m_digit_spacing = 0;

private:
    void Build(int value);
};
