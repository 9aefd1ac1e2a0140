#pragma once
// A line of bubble letters on a screen: one clip per character, copied from a font of 44
// glyph clips. The letters can jiggle around their places or burst into particles.

#include <string>
#include <vector>

class OClip;
class OEngine;

// out = v turned by the angle (radians) in the x-y plane; z is kept.
void RotateVector(double out[3], const double v[3], double angle);

// Glyph index of a character, or -1 for a character without a letter.
int GlyphIndex(char ch);

class CLabel {
public:
    struct Home {
        double x, y, z;
    };
    static constexpr int kGlyphCount = 44;
    // The text always stays below this many characters.
    static constexpr int kTextLimit = 255;
    enum { kStill = 0, kJiggle = 1, kBurst = 2 };

    // glyphs: a table of kGlyphCount clips (entries may be none). The particle clip may be
    // none; it is also left unused when it could not make particles for this font.
    CLabel(OEngine* engine, OClip* const* glyphs, int depth, OClip* particle_clip);
    virtual ~CLabel();

    CLabel(const CLabel&) = delete;
    CLabel& operator=(const CLabel&) = delete;

    virtual void Tick(int elapsed_ms);
    virtual bool Click(int x, int y);
    virtual bool Hover(int x, int y);
    // The screen stopped taking input (a screen was shown over it, or it closed). A plain
    // label carries on with what it does.
    virtual void Interrupt();

    void SetText(const char* text, double x, double y, double z, int spacing);
    void ClearLetters();
    void MoveTo(double x, double y, double z);
    void ShowLetters();
    void HideLetters();
    void ResetToHome();
    void SetMode(int mode);
    int GetWidth() const;

    void TickJiggle();
    void TickBurst();

    OEngine* m_engine = nullptr;
    OClip* m_glyphs[kGlyphCount] = {};
    OClip* m_particle_clip = nullptr;
    std::string m_text;
    std::vector<OClip*> m_letters;
    std::vector<Home> m_home;
    double m_jiggle_radius = 5.0;
    int m_anim_mode = kStill;
    std::vector<OClip*> m_particles;
    int m_particle_step = 0;
    int m_spacing = 0;

protected:
    OClip* FirstLetter() const;
    OClip* LastLetter() const;
    // The text box of a button: x strictly between the first letter's x and the last
    // letter's x plus the first letter's width, y strictly inside the first letter's height.
    bool InTextBox(int x, int y) const;
    // Ends a running burst at once: the particles go, the letters return home (still hidden).
    void EndBurst();

private:
    double PitchAt(size_t i, const OClip* letter) const;
    // The burst: the letters give way to particles, which fly apart, shrink and vanish.
    void StartBurst();
    void ScatterParticles(const OClip* letter);
    void MoveParticles();
    bool m_burst_started = false;
};
