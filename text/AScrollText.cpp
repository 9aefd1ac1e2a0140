/*
 * Turns tagged text into laid-out lines of words and pictures and draws them on a canvas bitmap
 * that is a frame of the clip. SetText runs PrePass, splits the result at newlines and hands each
 * paragraph to LayOutParagraph, which applies tags to the current style and appends lines; Render
 * then draws them from a start line or pixel offset. Words are measured on that same canvas, so a
 * released canvas is restored before layout or drawing. The global g_text_style is written just
 * before text is measured or drawn, so its value between calls is whatever was used last.
 */
#include "text/AScrollText.h"

#include "engine/OBitmap.h"
#include "text/AScrollString.h"
#include "text/AScrollWord.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <cstdint>
#include <utility>
#include <vector>

namespace {

// Font sizes a text may ask for, in points.
constexpr int kMaxFontSize = 200;
// Picture files named in texts larger than this are not read.
constexpr int64_t kMaxPictureFileSize = 64LL * 1024 * 1024;
// Keeps the running widths of uncut lines far from overflowing.
constexpr int kMaxLineWidth = 1 << 28;

// The comparison takes the whole of prefix, so n must be its exact length; with any other n
// nothing matches.
bool StartsWith(const std::string& s, const char* prefix, size_t n)
{
    return s.size() >= n && s.compare(0, n, prefix) == 0;
}

// Every '<' gets a blank before it and every '>' a blank after it, "<br>" ends a paragraph
// and "<tab>" becomes a tab word. The character right after a '<' is taken as it is.
std::string PrePass(const std::string& in)
{
    // For example "a<b>c" comes out as "a <b> c", so that splitting at blanks later yields the tag
    // as a word of its own.
    std::string out;
    out.reserve(in.size() + in.size() / 4 + 8);
    const size_t n = in.size();
    size_t j = 0;
    while (j < n) {
        const char c = in[j];
        if (c == '\t') {
            out += "\t ";
            ++j;
        } else if (j + 4 <= n && ToLowerString(in.substr(j, 4)) == "<br>") {
            out += " \n";
            j += 4;
        } else if (j + 5 <= n && ToLowerString(in.substr(j, 5)) == "<tab>") {
            out += "\t ";
            j += 5;
        } else if (c == '<') {
            out += " <";
            ++j;
            // Copying this character here keeps "<>" together as one word with a blank on either
            // side.
            if (j < n) {
                out += in[j];
                if (in[j] == '>')
                    out += ' ';
                ++j;
            }
        } else if (c == '>') {
            out += "> ";
            ++j;
        } else {
            out += c;
            ++j;
        }
    }
    return out;
}

// Decimal with an optional sign, up to the first other character; saturates instead of
// overflowing.
int ReadSize(const std::string& s)
{
    size_t i = 0;
    int sign = 1;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
        sign = s[i] == '-' ? -1 : 1;
        ++i;
    }
    int value = 0;
    // The value is at most 1000000 before each step, so the product stays near ten million and
    // fits an int. "24px" gives 24, "-12" gives -12, and text without leading digits gives 0.
    for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i)
        value = std::min(value * 10 + (s[i] - '0'), 1000000);
    return sign * value;
}

// The file's bytes when it is a regular file of a sane size; a name from a text must not
// open a FIFO or a device.
bool ReadRegularFile(const std::string& path, std::string* data)
{
    // O_NONBLOCK keeps the open from waiting on a FIFO that has no writer, and O_NOCTTY keeps a
    // terminal from becoming the controlling one. The type is then checked on the open descriptor,
    // so the check and the reads concern the same file.
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return false;
    struct stat st;
    bool ok = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0 && st.st_size <= kMaxPictureFileSize;
    if (ok) {
        data->resize(static_cast<size_t>(st.st_size));
        size_t got = 0;
        // A read may return fewer bytes than asked for, so it is repeated until the size is
        // reached, the file ends or an error comes. What was read by then is kept, and only an
        // empty result counts as failure.
        while (got < data->size()) {
            const ssize_t r = read(fd, &(*data)[got], data->size() - got);
            if (r <= 0)
                break;
            got += static_cast<size_t>(r);
        }
        data->resize(got);
        ok = got > 0;
    }
    close(fd);
    return ok;
}

// A colour far from the key in every channel.
int ProbeColor(int key)
{
    int probe = 0;
    // Each channel goes to 255 when the key's is below 128 and to 0 otherwise, a distance of at
    // least 128. Key 0xFFFFFF gives 0x000000 and key 0x004129 gives 0xFFFFFF. EdgeMaskRows divides
    // by the squared distance, which therefore is never zero.
    for (int shift = 0; shift < 24; shift += 8)
        if (((key >> shift) & 0xFF) < 128)
            probe |= 0xFF << shift;
    return probe;
}

}  // namespace

// Only the letters A to Z change, byte for byte, so the result has the same length and offsets
// found in it also hold in the original.
std::string ToLowerString(const std::string& text)
{
    std::string s = text;
    for (char& c : s) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return s;
}

// What one SetText call keeps from paragraph to paragraph.
struct AScrollText::Layout {
    int alignment = 1;
    // The style in force when SetText began: it gives the base gap and the height of otherwise
    // empty lines, is what "</font_size>" returns to, and is put back at the end.
    TextStyle entry;
    int entry_space = 0;
    int entry_w_height = 0;
    int view_width = 0;
    // Space width and W-height of the last style asked for.
    TextStyle cached_style;
    // Negative means nothing has been measured yet.
    int cached_space = -1;
    int cached_w_height = -1;
};

// The words of one paragraph, taken from the front; a word that does not fit goes back.
struct AScrollText::Paragraph {
    explicit Paragraph(const std::string& text) : m_text(text) {}

    bool Empty() const { return !m_has_pending && m_pos >= m_text.size(); }

    std::string Take()
    {
        if (m_has_pending) {
            m_has_pending = false;
            return std::move(m_pending);
        }
        size_t end = m_text.find(' ', m_pos);
        if (end == std::string::npos)
            end = m_text.size();
        // Blanks after a word are skipped but leading ones are not, so a paragraph that begins
        // with a blank yields an empty first word. This is how the " " between two "<br>" tags
        // becomes an empty line, while a paragraph of no characters makes no line.
        std::string word = m_text.substr(m_pos, end - m_pos);
        m_pos = end;
        while (m_pos < m_text.size() && m_text[m_pos] == ' ')
            ++m_pos;
        return word;
    }

    // There is room for one word. Both callers leave the line right after putting one back, so the
    // next Take fetches it before another can arrive.
    void PutBack(std::string word)
    {
        m_pending = std::move(word);
        m_has_pending = true;
    }

    // A reference, so the paragraph's string must outlive this object.
    const std::string& m_text;
    size_t m_pos = 0;
    std::string m_pending;
    bool m_has_pending = false;
};

AScrollText::AScrollText(const TextStyle* style, int x, int y, int width, int height, std::string text,
                         int alignment, bool shadow, int shadow_color)
    : OClip(nullptr)
{
    m_Stop = true;
    m_style = style ? *style : DefaultScrollStyle();
    m_pos[0] = x;
    m_pos[1] = y;
    m_width = width;
    m_height = height;
    m_shadow_style = m_style;
    m_shadow_style.m_text_color = shadow_color;
    m_canvas = new OBitmap();
    m_canvas->Create(width, height, m_style.m_background_color & 0xFFFFFF);
    // Text calls on the canvas take their style from this global.
    g_text_style = m_style;
    AddFrame(m_canvas);
    m_canvas->SetColorKey(m_style.m_background_color & 0xFFFFFF);
    m_shadow_offset_x = 1;
    m_shadow_offset_y = 1;
    m_line_spacing = 2;
    m_shadow = shadow;
    // Without text the canvas stays as Create left it, and nothing is laid out or rendered.
    if (!text.empty()) {
        SetText(std::move(text), alignment, false);
        Render(0, false);
    }
}

AScrollText::~AScrollText()
{
    // Words hold the names of pictures, not pointers to them, so the pictures can go before the
    // lines.
    ClearPictures();
    ClearLines();
}

void AScrollText::SetStyle(TextStyle style, int shadow_color)
{
    // Words already laid out keep the styles copied into them. Text set later uses the new style,
    // and the next Render takes its background and colour key from it.
    m_style = style;
    m_shadow_style = style;
    m_shadow_style.m_text_color = shadow_color;
}

void AScrollText::AddPicture(OBitmap* bitmap, std::string name)
{
    // The first use of a name wins: a picture registered from a file blocks it, and emplace leaves
    // an earlier bitmap in place. The bitmap stays the caller's and must live as long as it can be
    // drawn.
    if (!m_file_pictures.count(name))
        m_pictures.emplace(std::move(name), bitmap);
}

void AScrollText::ClearPictures()
{
    m_pictures.clear();
    for (auto& entry : m_file_pictures)
        delete entry.second.pixels;
    m_file_pictures.clear();
}

bool AScrollText::PictureSize(const std::string& name, int* width, int* height) const
{
    // Bitmaps passed in come before file pictures, and a null one counts as missing without a look
    // at the files. A file picture answers from its recorded size, so no pixels need to be loaded
    // for layout.
    auto it = m_pictures.find(name);
    if (it != m_pictures.end()) {
        if (!it->second)
            return false;
        *width = it->second->GetWidth();
        *height = it->second->GetHeight();
        return true;
    }
    auto file = m_file_pictures.find(name);
    if (file == m_file_pictures.end())
        return false;
    *width = file->second.width;
    *height = file->second.height;
    return true;
}

const OBitmap* AScrollText::ShownPicture(const std::string& name)
{
    auto it = m_pictures.find(name);
    if (it != m_pictures.end())
        return it->second;
    auto file = m_file_pictures.find(name);
    if (file == m_file_pictures.end())
        return nullptr;
    FilePicture& picture = file->second;
    // The pixels are missing until a line first shows the picture, and again after a Render that
    // did not draw it.
    if (!picture.pixels) {
        if (picture.lost)
            return nullptr;
        auto* pixels = new OBitmap();
        // A file that changed since the layout would not fit its place: it is left out, said
        // once, and not read again on every later render.
        const bool read = LoadPicture(picture.path, picture.jpeg, pixels);
        if (!read || pixels->GetWidth() != picture.width || pixels->GetHeight() != picture.height) {
            delete pixels;
            picture.lost = true;
            std::fprintf(stderr, "Qorvanet: the picture %s %s since it was first read; it is left out.\n",
                         picture.path.c_str(), read ? "changed its size" : "cannot be read any more");
            return nullptr;
        }
        picture.pixels = pixels;
    }
    // Tells the end of Render to keep these pixels for the next call.
    picture.drawn = true;
    return picture.pixels;
}

void AScrollText::ClearLines()
{
    for (AScrollString* line : m_lines)
        delete line;
    m_lines.clear();
}

void AScrollText::ReleaseCanvas()
{
    // The bitmap object itself stays, as it is still a frame of the clip; only its contents go.
    // RestoreCanvas brings back a blank bitmap of the same size, so the text must be rendered
    // again to be seen.
    m_canvas->Reset();
    m_canvas_released = true;
}

void AScrollText::RestoreCanvas()
{
    if (!m_canvas_released)
        return;
    m_canvas_released = false;
    m_canvas->Create(m_width, m_height, m_style.m_background_color & 0xFFFFFF);
    m_canvas->SetColorKey(m_style.m_background_color & 0xFFFFFF);
}

void AScrollText::FillBackground()
{
    // Must come first: a released canvas has to be created again before it can be filled.
    RestoreCanvas();
    // The mask belongs to the previous drawing and would be applied to the new pixels.
    m_canvas->FreeAlphaMask();
    m_canvas->m_fill_color = m_style.m_background_color & 0xFFFFFF;
    m_canvas->Fill();
}

void AScrollText::Clear()
{
    FillBackground();
    // Registered pictures are forgotten here too, whereas SetText drops only the lines and keeps
    // the pictures.
    ClearPictures();
    ClearLines();
}

int AScrollText::TextHeight() const
{
    int sum = 0;
    // Spacing is counted after the last line as well: two lines of height 20 with spacing 2 give
    // 44.
    for (const AScrollString* line : m_lines)
        sum += line->m_height + m_line_spacing;
    return sum;
}

int AScrollText::CountVisibleLines(int start) const
{
    const int count = static_cast<int>(m_lines.size());
    if (start < 0 || start >= count)
        return 0;
    // Counts lines that end above the bottom edge, with no spacing added. Ten lines of height 20
    // in a view of 70 give 3 from the top: 60 is below 70, 80 is not. The text's last line is left
    // out of the count.
    int i = start;
    int sum = 0;
    while (i < count - 1 && sum + m_lines[static_cast<size_t>(i)]->m_height < m_height) {
        sum += m_lines[static_cast<size_t>(i)]->m_height;
        ++i;
    }
    return i - start;
}

void AScrollText::Measure(const TextStyle& style, const char* text, int* width, int* height)
{
    int w = 0, h = 0;
    // The style stays set after the call, so code that draws must set its own first. A failed
    // measurement gives 0 by 0, and either result pointer may be null.
    g_text_style = style;
    if (!m_canvas->GetTextExtent(text, &w, &h))
        w = h = 0;
    if (width)
        *width = w;
    if (height)
        *height = h;
}

int AScrollText::SpaceWidth(const TextStyle& style)
{
    int w = 0;
    Measure(style, " ", &w, nullptr);
    return w;
}

int AScrollText::WHeight(const TextStyle& style)
{
    int h = 0;
    Measure(style, "W", nullptr, &h);
    return h;
}

void AScrollText::SetText(std::string text, int alignment, bool append)
{
    if (!append)
        ClearLines();
    // Here the old lines are already gone unless appending, so an empty text serves to remove
    // them.
    if (text.empty() || text == " ")
        return;
    // Words are measured on the canvas.
    RestoreCanvas();
    // Ends the last paragraph. The loop below stops once nothing follows the final newline, so
    // this adds no paragraph after it.
    text += " \n";
    Layout layout;
    layout.alignment = alignment;
    // Tags change m_style during layout, so the starting style is saved first and restored after
    // the last paragraph. An alignment tag likewise lasts until the end of this call, since the
    // same layout record serves all paragraphs.
    layout.entry = m_style;
    layout.entry_space = SpaceWidth(m_style);
    layout.entry_w_height = WHeight(m_style);
    layout.view_width = m_width;
    const std::string work = PrePass(text);
    size_t start = 0;
    while (start < work.size()) {
        size_t end = work.find('\n', start);
        if (end == std::string::npos)
            end = work.size();
        LayOutParagraph(layout, work.substr(start, end - start));
        // A paragraph's last line is never stretched.
        if (!m_lines.empty())
            m_lines.back()->m_gap = SpaceWidth(m_style);
        start = end + 1;
    }
    m_style = layout.entry;
}

// Returns true when the word was a tag, which then takes no room on the line. A style tag affects
// the words that follow, because each word copies the style in force when it is added.
bool AScrollText::ApplyTag(Layout& layout, const std::string& word, const std::string& lower)
{
    auto both_flags = [&](int set, int clear) {
        m_style.m_flags = (m_style.m_flags | set) & ~clear;
        m_shadow_style.m_flags = (m_shadow_style.m_flags | set) & ~clear;
    };
    static const char* const kAlignments[] = {"<left>",      "<justify>", "<center>",
                                              "<left_clip>", "<right>",   "<right_clip>"};
    // The index in the table is the alignment code itself: "<center>" stands at 2, which the
    // drawing treats as centred. The order must therefore match AScrollString. A line reads the
    // code when it closes, so a tag in mid-line moves the whole line.
    for (int a = 0; a < 6; ++a) {
        if (lower == kAlignments[a]) {
            layout.alignment = a;
            return true;
        }
    }
    if (lower == "<b>")
        both_flags(TextStyle::kBold, 0);
    else if (lower == "</b>")
        both_flags(0, TextStyle::kBold);
    else if (lower == "<i>")
        both_flags(TextStyle::kItalic, 0);
    else if (lower == "</i>")
        both_flags(0, TextStyle::kItalic);
    else if (lower == "<u>")
        both_flags(TextStyle::kUnderline, 0);
    else if (lower == "</u>")
        both_flags(0, TextStyle::kUnderline);
    else if (lower == "<normal>")
        m_style.m_flags = m_shadow_style.m_flags = 0;
    else if (lower == "</font_size>")
        m_style.m_size = m_shadow_style.m_size = layout.entry.m_size;
    else if (lower == "<sh>")
        m_shadow = true;
    else if (lower == "</sh>")
        m_shadow = false;
    else if (lower == "<inverse>") {
        // A second "<inverse>" swaps the colours back but leaves the shadow off.
        std::swap(m_style.m_text_color, m_style.m_background_color);
        m_shadow = false;
    } else if (StartsWith(lower, "<font_size_", 11)) {
        // The number stands between the prefix and the closing character; with nothing
        // there (a blank right after the prefix) the tag is ignored.
        std::string number = word.substr(11);
        if (!number.empty()) {
            // Drops the closing character: "<font_size_24>" leaves "24>" and then "24". A request
            // for 900 becomes 200, and 0 or no digits leaves the size alone.
            number.pop_back();
            const int size = std::max(-kMaxFontSize, std::min(kMaxFontSize, ReadSize(number)));
            if (size != 0)
                m_style.m_size = m_shadow_style.m_size = size;
        }
    } else {
        return false;
    }
    return true;
}

void AScrollText::RegisterPicture(const std::string& word, bool jpeg)
{
    // Both tag prefixes are ten characters long. The name ends at the first underscore and the
    // path is all that follows, so "<add_clip_logo_img\a_b.x>" gives the name "logo" and the path
    // "img/a_b.x". A name therefore cannot hold an underscore, but a path can.
    const std::string rest = word.substr(10);
    const size_t sep = rest.find('_');
    if (sep == std::string::npos)
        return;
    const std::string name = rest.substr(0, sep);
    std::string path = rest.substr(sep + 1);
    // The path ends one character before the word does; without one there is nothing to load.
    if (path.size() < 2 || m_pictures.count(name) || m_file_pictures.count(name))
        return;
    path.pop_back();
    std::replace(path.begin(), path.end(), '\\', '/');
    FilePicture picture;
    picture.path = path;
    picture.jpeg = jpeg;
    // Read once to check it and take its size; its pixels wait until a line shows it.
    OBitmap pixels;
    // This bitmap is a local that goes when the method returns; ShownPicture reads the file again
    // and compares the size with the one recorded here.
    picture.readable = LoadPicture(path, jpeg, &pixels);
    if (picture.readable) {
        picture.width = pixels.GetWidth();
        picture.height = pixels.GetHeight();
    } else {
        std::fprintf(stderr, "Qorvanet: the picture %s cannot be read; a red square stands in for it.\n",
                     path.c_str());
        // The square is kept from the start, as there is no file to load it from later. With
        // readable false, Render does not drop it.
        picture.pixels = new OBitmap();
        picture.pixels->Create(10, 10, 0xFF0000);
        picture.width = picture.height = 10;
    }
    m_file_pictures.emplace(name, std::move(picture));
}

// Put before relative paths with a slash: folder "/data" and path "img/a.jpg" give
// "/data/img/a.jpg". Absolute paths ignore it, and while it is empty relative paths start at the
// working directory.
std::string g_picture_folder;

bool AScrollText::LoadPicture(const std::string& path, bool jpeg, OBitmap* picture)
{
    std::string data;
    const bool relative = !path.empty() && path[0] != '/';
    const std::string full = relative && !g_picture_folder.empty() ? g_picture_folder + "/" + path : path;
    if (!ReadRegularFile(full, &data))
        return false;
    // ReadRegularFile accepts at most 64 MiB, so the size fits an int.
    if (jpeg)
        return picture->LoadJpegMemory(data.data(), static_cast<int>(data.size()), nullptr);
    OClip clip(nullptr);
    if (!clip.LoadFromMemory(data.data(), data.size()))
        return false;
    // The clip's own first frame is preferred, then the first frame of its first group. The clip
    // is a local, so the frame is passed on through Share and not as a pointer.
    const OBitmap* first = nullptr;
    if (!clip.m_frames.empty())
        first = clip.m_frames[0];
    else if (!clip.m_groups.empty() && !clip.m_groups[0]->m_frames.empty())
        first = clip.m_groups[0]->m_frames[0];
    return first && picture->Share(first) && picture->HasPixels();
}

// The outer loop opens a line and the inner one fills it until a word does not fit; that word goes
// back and starts the next line. Width runs as the indent plus each word and a space after it.
// Indent and vertical placing are kept from line to line within the paragraph, so a floating
// picture affects the lines after it.
void AScrollText::LayOutParagraph(Layout& layout, const std::string& text)
{
    const int view = layout.view_width;
    Paragraph rest(text);
    int line_height = 0;
    int valign = 2;
    bool valign_pictures = false;
    int indent = 0;

    auto cut = [&] { return layout.alignment == 3 || layout.alignment == 5; };
    auto space = [&] {
        // Measuring is repeated only when flags, size, charset or face differ from the last style
        // asked for. Colours are left out, as they do not change the size of letters.
        const TextStyle& s = m_style;
        const TextStyle& c = layout.cached_style;
        if (layout.cached_space < 0 || s.m_flags != c.m_flags || s.m_size != c.m_size ||
            s.m_charset != c.m_charset || std::string(s.m_face) != c.m_face) {
            layout.cached_style = s;
            layout.cached_space = SpaceWidth(s);
            layout.cached_w_height = WHeight(s);
        }
        return layout.cached_space;
    };
    auto w_height = [&] {
        // Called for its effect: it refreshes the cache that holds both figures.
        space();
        return layout.cached_w_height;
    };
    auto add_word = [&](AScrollString* line, bool picture, const std::string& text, int w) {
        AScrollWord* word = new AScrollWord();
        word->m_is_picture = picture;
        word->m_text = text;
        // Copies, so that later tags and the restoring of m_style leave this word as it is.
        word->m_style = m_style;
        word->m_shadow_style = m_shadow_style;
        word->m_shadow = m_shadow;
        word->m_width = w;
        line->m_words.push_back(word);
    };
    // Closes a line; divisor 0 divides the free space by the word count less one.
    auto close =
        [&](AScrollString* line, int width, int count, bool picture_start, int divisor, bool keep_zero_height) {
        // A line whose words all measure 0 takes the W-height of the starting style, or it would
        // take no room.
        int height = line_height;
        if (height == 0 && !keep_zero_height)
            height = layout.entry_w_height;
        int gap = layout.entry_space;
        if (layout.alignment != 2 && layout.alignment != 4) {
            // The free space is spread over the gaps between words. With a view of 300, a width of
            // 240, five words and a space of 4, the divisor is 4 and the gap 60 / 4 + 4 = 19. The
            // lower bound of 1 keeps a single word from dividing by zero.
            const int d = divisor > 0 ? divisor : std::max(1, count - 1);
            gap = (view - width) / d + layout.entry_space;
            // An uncut line closed early by a picture would squeeze its words into each other.
            if (cut())
                gap = std::max(gap, layout.entry_space);
        }
        // A line that begins with a floating picture takes no indent, because the picture itself
        // stands in that room.
        line->Set(width, height, layout.alignment, valign, valign_pictures, picture_start ? 0 : indent, gap);
        m_lines.push_back(line);
        // The next line starts at least as high as a W in the current style.
        line_height = w_height();
    };
    // One word on a line of its own, closed at once.
    auto solo = [&](bool picture, const std::string& text, int w, int height, int line_indent) {
        AScrollString* line = new AScrollString();
        add_word(line, picture, text, w);
        line->Set(w, height, layout.alignment, valign, valign_pictures, line_indent, layout.entry_space);
        m_lines.push_back(line);
        line_height = w_height();
    };

    while (!rest.Empty()) {
        AScrollString* line = new AScrollString();
        // After a floating picture the indent is the picture's width plus 5, so the text starts
        // beside it.
        int width = indent;
        int count = 0;
        bool picture_start = false;
        bool line_done = false;
        // A line with no word yet always takes one, so that layout moves on whatever the
        // view's width and indent.
        while (!rest.Empty() && (cut() || width < view || line->m_words.empty())) {
            const std::string word = rest.Take();
            // Tags are matched in lower case, while picture names are cut from the original word
            // and so keep their case.
            const std::string lower = ToLowerString(word);
            if (ApplyTag(layout, word, lower))
                continue;
            if (StartsWith(word, "<add_jpeg_", 10)) {
                RegisterPicture(word, true);
                continue;
            }
            if (StartsWith(lower, "<add_clip_", 10)) {
                RegisterPicture(word, false);
                continue;
            }

            std::string shown = word;
            int w = 0, h = 0;
            bool picture = false;
            int picture_height = 0;
            if (word == "\t") {
                // DrawLines moves on by the same five spaces for a tab, so the two must change
                // together.
                w = 5 * space();
                Measure(m_style, " ", nullptr, &h);
            } else {
                // The place codes are those of m_valign, and skip is the length of the tag's
                // prefix.
                size_t skip = 0;
                int place = -1;
                if (lower.find("<pic_up_") != std::string::npos) {
                    skip += 8;
                    place = 0;
                }
                if (lower.find("<pic_down_") != std::string::npos) {
                    skip += 10;
                    place = 1;
                }
                if (lower.find("<pic_center_") != std::string::npos) {
                    skip += 12;
                    place = 2;
                }
                bool found = false;
                int found_w = 0, found_h = 0;
                std::string name;
                if (place >= 0) {
                    // A placing tag with no name left is the missing-picture mark too.
                    if (word.size() > skip) {
                        // Leaves out the prefix and the closing character: "<pic_up_logo>" has 13
                        // characters and skip is 8, so 4 are taken, "logo".
                        name = word.substr(skip, word.size() - skip - 1);
                        found = PictureSize(name, &found_w, &found_h);
                    }
                    if (!found)
                        shown = "NO_SUCH_PICTURE";
                }
                if (found) {
                    w = found_w;
                    // The true height is held apart because h may be replaced below, while a
                    // picture on a line of its own still needs it.
                    h = picture_height = found_h;
                    const int remembered = line_height;
                    if (view < width + w && view > w) {
                        // The picture would fit the view but not what is left of this line, so it
                        // starts the next one.
                        if (!line->m_words.empty()) {
                            rest.PutBack(word);
                            break;
                        }
                        // Only the indent keeps it off this line: drop the indent here.
                        width = 0;
                    }
                    // A picture lower than the line is placed by the tag while the text sits at
                    // the top; otherwise the text is placed against the picture.
                    if (h < line_height)
                        valign_pictures = true;
                    // With a view of 300 and a picture 80 wide, later lines get an indent of 85,
                    // and this one continues at 5 + 80 plus a space. The height is replaced by the
                    // line's own, so a tall picture does not push the next line down.
                    if (width == 0) {
                        // It floats: the rest of the paragraph runs beside it.
                        indent = view > w ? w + 5 : 0;
                        if (indent >= view)
                            indent = 0;
                        picture_start = true;
                        h = line_height;
                        width = 5;
                    }
                    valign = place;
                    picture = true;
                    shown = name;
                    // As wide as the view or wider, the picture may end up alone. Its height is
                    // kept out of line_height, so that a line closed before it does not grow, and
                    // is added back when it gets its own line.
                    if (view <= w)
                        h = remembered;
                } else {
                    Measure(m_style, shown.c_str(), &w, &h);
                }
            }

            line_height = std::max(line_height, h);
            ++count;
            // The space after the word is not part of the test: at width 200 a word of 100 still
            // fits a view of 300.
            if (cut() || view >= width + w) {
                add_word(line, picture, shown, w);
                width = std::min(kMaxLineWidth, width + w + space());
            } else if (view < w) {
                // Wider than the view: the line in hand closes, the word gets one of its own.
                if (!line->m_words.empty())
                    close(line, width, count, picture_start, static_cast<int>(line->m_words.size()), true);
                else
                    delete line;
                // The line's height was taken before the picture's was set aside, so the larger of
                // the two is used here.
                solo(picture, shown, w, picture ? std::max(line_height, picture_height) : line_height,
                     picture_start ? 0 : indent);
                line_done = true;
                break;
            } else if (line->m_words.empty()) {
                // Fits the view but not beside the indent: alone, without the indent.
                delete line;
                solo(picture, shown, w, picture ? std::max(line_height, picture_height) : line_height, 0);
                line_done = true;
                break;
            } else {
                // The word was counted before it was known to fit, so the count is taken back; the
                // gap is computed from it.
                rest.PutBack(word);
                --count;
                break;
            }
        }
        if (!line_done)
            close(line, width, count, picture_start, 0, false);
    }
}

void AScrollText::Render(int start, bool pixel_mode)
{
    const int key = m_style.m_background_color & 0xFFFFFF;
    // Set on each call, since composing over a backdrop leaves the canvas without a key.
    m_canvas->SetColorKey(key);
    FillBackground();
    // Both drawing passes below mark the pictures they show, so the marks are cleared before the
    // first one.
    for (auto& entry : m_file_pictures)
        entry.second.drawn = false;
    const bool drawn = DrawLines(m_canvas, start, pixel_mode, key, key);
    // Smoothed letters blend their edges with the key colour, which shows as a fringe of that
    // colour over anything else. The same lines drawn over a far-off colour tell how much of
    // each pixel is background, and the canvas's mask then blends the edges with what lies
    // behind it.
    if (drawn)
        BuildEdgeMask(start, pixel_mode, key, ProbeColor(key));
    // Comes after the mask is built, because the composing draws the canvas through that mask and
    // then frees it. A negative colour means no backdrop.
    if (m_backdrop_color >= 0)
        ComposeOverBackdrop();
    // Pictures no drawn line shows are read again when one does.
    for (auto& entry : m_file_pictures) {
        FilePicture& picture = entry.second;
        if (picture.readable && !picture.drawn) {
            delete picture.pixels;
            picture.pixels = nullptr;
        }
    }
    m_drawn_visible = false;
}

// Returns whether any word was handed to DrawWord. The target holds the view's rows from origin_y
// down, so the same lines can be drawn in bands; key and key_as differ only when drawing for the
// edge mask.
bool AScrollText::DrawLines(OBitmap* target, int start, bool pixel_mode, int key, int key_as, int origin_y)
{
    const int count = static_cast<int>(m_lines.size());
    int first = 0;
    int y = 0;
    bool draw = count > 0;
    if (draw && pixel_mode && start > 0) {
        int total = 0;
        int i = 0;
        int before = 0;
        // Finds the line that holds the start offset. With lines of height 20 and a start of 30,
        // the totals are 22 and 44, so the second line is first and its top lies at 22 - 30 = -8,
        // partly above the view.
        while (i < count && total < start) {
            before = total;
            total += m_lines[static_cast<size_t>(i)]->m_height + 2;
            ++i;
        }
        first = i - 1;
        y = before - start;
    } else if (draw && !pixel_mode) {
        // A start past the last line draws nothing, and a negative one begins at the first line.
        if (start > count - 1)
            draw = false;
        first = std::max(start, 0);
    }
    bool drawn = false;
    const int band_top = origin_y, band_bottom = origin_y + target->GetHeight();
    for (int i = first; draw && i < count; ++i) {
        const AScrollString* line = m_lines[static_cast<size_t>(i)];
        // Only a target that does not cover the whole view needs this test.
        if (origin_y != 0 || band_bottom < m_height) {
            // What a line draws may reach beyond its height: letters and shadows by a little,
            // pictures (floating or taller than their line) by up to their own height.
            int reach = 8;
            for (const AScrollWord* word : line->m_words) {
                int pw = 0, ph = 0;
                if (word->m_is_picture && PictureSize(word->m_text, &pw, &ph))
                    reach = std::max(reach, ph + 8);
            }
            if (y + line->m_height + reach <= band_top || y - reach >= band_bottom) {
                // Skipped lines move y exactly as drawn ones do; otherwise the bands would not
                // match the canvas.
                y += line->m_height + m_line_spacing;
                if (y > m_height)
                    break;
                continue;
            }
        }
        // In a view of 300 a line of 200 starts at 50 when centred and at 100 when set right. A
        // right-aligned line wider than the view starts at 0, while a centred one runs over both
        // edges. The line's width already includes the indent added below.
        int x = 0;
        if (line->m_alignment == 4 || line->m_alignment == 5)
            x = std::max(0, m_width - line->m_width);
        else if (line->m_alignment == 2)
            x = (m_width - line->m_width) / 2;
        x += line->m_indent;
        // A line without words is drawn as empty room of its height.
        for (const AScrollWord* word : line->m_words) {
            if (word->m_text == "\t") {
                x += 5 * SpaceWidth(word->m_style);
                continue;
            }
            DrawWord(target, word, line, x, y - origin_y, key, key_as);
            drawn = true;
            // Words of zero width, such as the empty one made by a leading blank, bring no gap.
            x += word->m_width + (word->m_width != 0 ? line->m_gap : 0);
        }
        y += line->m_height + m_line_spacing;
        if (y > m_height)
            break;
    }
    return drawn;
}

void AScrollText::DrawWord(OBitmap* target, const AScrollWord* word, const AScrollString* line, int x, int y,
                           int key, int key_as)
{
    const int line_height = line->m_height;
    if (word->m_is_picture) {
        const OBitmap* picture = ShownPicture(word->m_text);
        if (!picture)
            return;
        // Either the pictures or the text of a line are moved, never both: m_valign_pictures
        // selects which, and the other stays at the top.
        int offset = 0;
        if (line->m_valign_pictures) {
            if (line->m_valign == 1)
                offset = line_height - picture->GetHeight();
            else if (line->m_valign == 2)
                offset = static_cast<int>((line_height - picture->GetHeight()) * 0.5);
        }
        target->Draw(picture, x, y + offset);
        return;
    }
    int tw = 0, th = 0;
    Measure(word->m_style, word->m_text.c_str(), &tw, &th);
    // Text of height 16 centred on a line of 40 is moved down by 12.
    int offset = 0;
    if (!line->m_valign_pictures) {
        if (line->m_valign == 1)
            offset = line_height - th;
        else if (line->m_valign == 2)
            offset = static_cast<int>((line_height - th) * 0.5);
    }
    // In the edge pass the key colour is swapped for the probe colour, in letters and background
    // alike. The two drawings then differ only where the key colour shows through.
    auto recolor = [&](int color) { return (color & 0xFFFFFF) == key ? key_as : color & 0xFFFFFF; };
    TextStyle style = word->m_style;
    style.m_text_color = recolor(style.m_text_color);
    style.m_background_color = recolor(style.m_background_color);
    if (!word->m_shadow) {
        g_text_style = style;
        target->TextOut(word->m_text.c_str(), x, y + offset);
        return;
    }
    TextStyle shadow = word->m_shadow_style;
    shadow.m_text_color = recolor(shadow.m_text_color);
    shadow.m_background_color = recolor(shadow.m_background_color);
    // The shadow is drawn first, so that the word lies on top of it.
    g_text_style = shadow;
    target->TextOut(word->m_text.c_str(), x + m_shadow_offset_x, y + offset + m_shadow_offset_y);
    // The word on a keyed box of its own, so its background does not hide the shadow.
    OBitmap box;
    if (!box.Create(tw + m_shadow_offset_x + 2, th + m_shadow_offset_y + 2,
                    recolor(m_style.m_background_color)))
        return;
    g_text_style = style;
    box.TextOut(word->m_text.c_str(), 0, 0);
    // Keyed on the word's own background, so the letters are copied and the shadow stays visible
    // between them.
    box.SetColorKey(style.m_background_color);
    target->Draw(&box, x, y + offset);
}

void AScrollText::ComposeOverBackdrop()
{
    const int w = m_canvas->GetWidth(), h = m_canvas->GetHeight();
    OBitmap row;
    if (!row.Create(w, 1, m_backdrop_color & 0xFFFFFF))
        return;
    row.m_fill_color = m_backdrop_color & 0xFFFFFF;
    row.Fill();
    const size_t row_bytes = static_cast<size_t>(w) * 3;
    // Drawing changes the row, so a clean copy is kept to start each row from.
    const std::vector<uint8_t> blank(row.GetRow(0), row.GetRow(0) + row_bytes);
    // A row at a time: the same drawing rule as on the screen, without a second canvas.
    for (int y = 0; y < h; ++y) {
        std::memcpy(row.GetRow(0), blank.data(), row_bytes);
        const RECT source{0, y, w, y + 1};
        // The offset brings canvas row y to row 0: for y = 5 the canvas is placed five rows higher
        // and only its row 5 is taken.
        row.Draw(m_canvas, 0, -y, &source);
        std::memcpy(m_canvas->GetRow(y), row.GetRow(0), row_bytes);
    }
    // The pixels now contain the backdrop, so neither mask nor key may make parts of them
    // transparent.
    m_canvas->FreeAlphaMask();
    m_canvas->m_color_key = -1;
}

void AScrollText::BuildEdgeMask(int start, bool pixel_mode, int key, int probe_color)
{
    const int w = m_canvas->GetWidth();
    const int h = m_canvas->GetHeight();
    // By default the probe has half the rows, rounded up, which saves memory: a height of 101
    // gives bands of 51 and 50 rows. A set m_probe_rows replaces this, up to the full height.
    const int rows = std::max(1, m_probe_rows > 0 ? std::min(m_probe_rows, h) : (h + 1) / 2);
    OBitmap probe;
    uint8_t* mask = m_canvas->AllocAlphaMask();
    // Without memory for either one, the canvas keeps working by its colour key alone.
    if (!mask || !probe.Create(w, rows, probe_color)) {
        m_canvas->FreeAlphaMask();
        return;
    }
    probe.m_fill_color = probe_color;
    bool needed = false;
    for (int y0 = 0; y0 < h; y0 += rows) {
        // The first band was created in the probe colour; later ones still hold the letters of the
        // band before.
        if (y0 > 0)
            probe.Fill();
        DrawLines(&probe, start, pixel_mode, key, probe_color, y0);
        EdgeMaskRows(&probe, mask, y0, std::min(h, y0 + rows), key, probe_color, &needed);
    }
    if (!needed)
        m_canvas->FreeAlphaMask();
}

// Compares each canvas pixel with the same pixel drawn over the probe colour. The mask holds the
// share of background: 255 is all background, 0 is fully covered. Blended pixels on the canvas are
// also replaced by their colour without the background.
void AScrollText::EdgeMaskRows(const OBitmap* probe, uint8_t* mask, int y0, int y1, int key, int probe_color,
                               bool* needed_out)
{
    const int w = m_canvas->GetWidth();
    const int h = m_canvas->GetHeight();
    // Channels in memory order: blue, green, red.
    const int k[3] = {key & 0xFF, (key >> 8) & 0xFF, (key >> 16) & 0xFF};
    const int p[3] = {probe_color & 0xFF, (probe_color >> 8) & 0xFF, (probe_color >> 16) & 0xFF};
    const int d[3] = {k[0] - p[0], k[1] - p[1], k[2] - p[2]};
    const int dd = d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
    // Without a blended or key-coloured pixel the colour key alone says it all, and draws faster.
    bool needed = false;
    for (int y = y0; y < y1; ++y) {
        uint8_t* a = m_canvas->GetRow(y);
        const uint8_t* b = probe->GetRow(y - y0);
        // The mask's rows run from the bottom up: with a height of 100, row 0 of the canvas goes
        // to mask row 99.
        uint8_t* m = mask + static_cast<int64_t>(h - 1 - y) * w;
        for (int x = 0; x < w; ++x, a += 3, b += 3) {
            const int av = a[0] | a[1] << 8 | a[2] << 16;
            const int bv = b[0] | b[1] << 8 | b[2] << 16;
            const bool is_key = av == key;
            // Most pixels are plain background or fully covered.
            if (is_key && bv == probe_color) {
                m[x] = 255;
                continue;
            }
            if (av == bv) {
                // The same in both drawings, so no background shows here. If the pixel has the key
                // colour, as a picture's may, the key alone would hide it, and the mask is needed.
                m[x] = 0;
                needed = needed || is_key;
                continue;
            }
            // The share of background in the pixel: how far it moved with the background colour.
            const int moved = (a[0] - b[0]) * d[0] + (a[1] - b[1]) * d[1] + (a[2] - b[2]) * d[2];
            // The difference is projected on the line from probe to key and rounded. With a white
            // key, a black probe and a grey of 128 that was 0 on the probe, t is 128; removing
            // that share gives (128 * 255 - 128 * 255) / 127 = 0, the black of the letter.
            const int t = std::max(0, std::min(255, (moved * 255 + dd / 2) / dd));
            m[x] = static_cast<uint8_t>(t);
            if (t == 0 || t == 255) {
                // The key alone is wrong in two cases: a covered pixel of key colour, which it
                // would hide, and a background pixel of another colour, which it would show.
                needed = needed || (t == 0) == is_key;
                continue;
            }
            needed = true;
            // The colour that, blended with the background at that share, gave the pixel.
            for (int c = 0; c < 3; ++c)
                a[c] = static_cast<uint8_t>(std::max(0, std::min(255, (a[c] * 255 - t * k[c]) / (255 - t))));
        }
    }
    // The flag is only ever raised, so one band that needs the mask keeps it for the whole canvas.
    if (needed)
        *needed_out = true;
}
