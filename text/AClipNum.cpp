/*
 * Shows an integer as a row of clips, one for each digit place. Both constructors fill a private
 * template clip, and Build copies it once per place, handing the copies to the owner if there is
 * one. SetValue then gives the copies their final places and frames, so later calls show another
 * number without making new clips.
 */
#include "text/AClipNum.h"

#include "engine/OClip.h"
#include "engine/OEngine.h"
#include "text/OwnedParts.h"

AClipNum::AClipNum(OEngine* owner, const OClip* digits, int value, int digit_count, double x, double y,
                   int spacing, int z)
    : m_x(x), m_y(y), m_z(z), m_digit_count(digit_count), m_owner(owner), m_digit_spacing(spacing)
{
    m_template = new OClip(nullptr);
    m_template->CopyFrom(digits, 0);
    Build(value);
}

AClipNum::AClipNum(OEngine* owner, const std::string& clip_file, int value, int digit_count, double x, double y,
                   int spacing, int z)
    : m_x(x), m_y(y), m_z(z), m_digit_count(digit_count), m_owner(owner), m_digit_spacing(spacing)
{
    m_template = new OClip(nullptr);
    m_template->LoadFromFile(clip_file.c_str());
    Build(value);
}

AClipNum::~AClipNum()
{
    for (size_t i = m_digits.size(); i-- > 0;)
        DiscardClip(m_owner, m_digits[i]);
    m_digits.clear();
    FreeTemplate();
}

void AClipNum::Build(int value)
{
    double running_x = static_cast<int>(m_x);
    for (int i = 0; i < m_digit_count; ++i) {
        OClip* digit = new OClip(nullptr);
        digit->CopyFrom(m_template, 0);
        digit->m_pos[0] = running_x;
        digit->m_pos[1] = m_y;
        digit->m_pos[2] = m_z;
        digit->SetFrame(0, 0);
        digit->m_Stop = true;
        m_digits.push_back(digit);
        if (m_owner)
            m_owner->AddClip(digit);
        // These places are provisional: SetValue at the end of Build sets them again from the
        // untruncated m_x.
        running_x += digit->m_width + m_digit_spacing;
    }
    SetValue(value);
}

void AClipNum::SetValue(int value, bool)
{
    // Every digit on the same pitch, the clip's widest frame plus the spacing, so digits whose
    // pictures differ in width never shift the row.
    for (int i = static_cast<int>(m_digits.size()) - 1; i >= 0; --i) {
        OClip* digit = m_digits[static_cast<size_t>(i)];
        digit->m_pos[0] = m_x + i * (digit->m_width + m_digit_spacing);
        digit->m_pos[1] = m_y;
        digit->m_pos[2] = m_z;
        digit->m_Stop = true;
        // A negative value gives negative remainders, which show as frame 0.
        digit->SetFrame(value % 10, -1);
        // The loop runs from the last digit back, so 47 in three places gives frames 7, 4, 0 and
        // reads 047, while 1234 reads 234.
        value /= 10;
    }
}

void AClipNum::FreeTemplate()
{
    // Only Build reads the template, so the row outlives it; the null makes a second call, or the
    // destructor's, harmless.
    delete m_template;
    m_template = nullptr;
}
