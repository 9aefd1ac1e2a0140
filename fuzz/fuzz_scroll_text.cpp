// Arbitrary bytes as a mark-up text: laid out in a view 0 to 64 pixels wide and drawn from an
// arbitrary start in both modes. Picture files are stubbed; layout must end with a bounded
// number of lines.
#include "engine/OBitmap.h"
#include "engine/TextStyle.h"
#include "platform/fake/FakePlatform.h"
#include "text/AScrollString.h"
#include "text/AScrollText.h"

#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

// Pictures named in the text get a size made from their path instead of a file.
class StubbedView : public AScrollText {
public:
    using AScrollText::AScrollText;

protected:
    bool LoadPicture(const std::string& path, bool, OBitmap* picture) override
    {
        const int w = static_cast<int>(path.size() % 70);
        const int h = static_cast<unsigned char>(path[0]) % 40 + 1;
        return w > 0 && picture->Create(w, h, 0x00FF00);
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static FakePlatform* platform = new FakePlatform();
    (void)platform;
    if (size < 4)
        return 0;
    const int width = data[0] % 65;
    const int height = data[1] % 80;
    const int start = static_cast<int8_t>(data[2]) * 3;
    const bool append = data[3] & 1;
    const std::string text(reinterpret_cast<const char*>(data + 4), size - 4);

    TextStyle style;
    style.m_size = 6 + data[3] % 16;
    StubbedView view(&style, 0, 0, width, height, std::string(), 1, false, 0);
    OBitmap fixed(12, 30), wide(64, 5), full(width > 0 ? width : 1, 8);
    view.AddPicture(&fixed, "a");
    view.AddPicture(&wide, "b");
    view.AddPicture(&full, "c");
    view.SetText(text, data[3] % 6, false);
    if (append)
        view.SetText(text, 3, true);

    // Every line but a paragraph's closing tag-only one holds a word; words and paragraphs are
    // bounded by the text after the pre-pass, which at most triples it.
    const size_t bound = 2 * (3 * text.size() + 4) * (append ? 2 : 1);
    if (view.m_lines.size() > bound)
        std::abort();
    const int lines = static_cast<int>(view.m_lines.size());
    for (int s = 0; s <= lines; ++s) {
        const int visible = view.CountVisibleLines(s);
        if (visible < 0 || s + visible > lines)
            std::abort();
    }
    if (view.TextHeight() < 0)
        std::abort();
    view.Render(start, false);
    view.Render(start, true);
    view.Render(0, false);
    return 0;
}
