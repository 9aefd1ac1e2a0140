#pragma once
// A clip whose one frame is a canvas showing a text in the mark-up language, laid out into
// lines of styled words and inline pictures. Owners scroll it by drawing from a line or from
// a pixel offset. The canvas's background colour is its colour key, so only the glyphs,
// inverse boxes and pictures show on the screen.

#include "engine/OClip.h"
#include "engine/TextStyle.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

class OBitmap;
class AScrollString;
class AScrollWord;

// ASCII A-Z lowered; every other byte unchanged.
std::string ToLowerString(const std::string& text);

// The folder that relative picture paths in texts are read from; empty means the working
// folder. The program sets it to its data folder, since texts name pictures of the data set.
extern std::string g_picture_folder;

class AScrollText : public OClip {
public:
    // With no style: bold 16-point Arial, 0x004129 on white.
    AScrollText(const TextStyle* style, int x, int y, int width, int height, std::string text, int alignment,
                bool shadow, int shadow_color);
    ~AScrollText() override;

    // Lays the text out after the present lines (append) or in their place. Draws nothing.
    void SetText(std::string text, int alignment, bool append);
    void SetStyle(TextStyle style, int shadow_color);
    // Registers a picture the view does not own; a name already taken keeps its picture.
    void AddPicture(OBitmap* bitmap, std::string name);
    void ClearPictures();
    void ClearLines();
    void FillBackground();
    void Clear();
    // Lets go of the canvas's pixels, for a view out of sight; the next layout or drawing makes
    // them again.
    void ReleaseCanvas();
    // Sum of the line heights and spacings.
    int TextHeight() const;
    // Lines from start on that fit the clip's height; the last line is never counted.
    int CountVisibleLines(int start) const;
    // Redraws the canvas from a line index, or in pixel mode from a pixel offset.
    void Render(int start, bool pixel_mode);

    OBitmap* m_canvas = nullptr;
    TextStyle m_style;
    TextStyle m_shadow_style;
    // A picture the text reads from a file. Its size is taken when the text is laid out; its
    // pixels are read again when a line showing it is drawn, and let go when none is.
    struct FilePicture {
        std::string path;
        bool jpeg = false;
        // Unreadable at layout: it shows as a red 10 x 10 square, held for good.
        bool readable = false;
        int width = 0;
        int height = 0;
        OBitmap* pixels = nullptr;  // owned; null while no drawn line shows it
        bool drawn = false;         // shown by the present Render
        bool lost = false;          // gone or changed since the layout: left out from then on
    };

    std::map<std::string, OBitmap*> m_pictures;  // not owned
    std::map<std::string, FilePicture> m_file_pictures;
    std::vector<AScrollString*> m_lines;  // owned
    // The solid colour the view stands on, or -1 for none. With one the canvas is opaque: what
    // shows through it and its smoothed edges are blended with that colour when it is drawn,
    // so nothing needs to lie behind it.
    int m_backdrop_color = -1;
    // Rows of the probe the edge mask is built from, drawn at a time; the mask is the same for
    // any number, fewer only take less memory at once. Lines near a band's edge are drawn in
    // both bands, so 0, two halves, halves the memory for the cost of one edge.
    int m_probe_rows = 0;
    bool m_shadow = false;
    int m_shadow_offset_x = 1;
    int m_shadow_offset_y = 1;
    int m_line_spacing = 2;

protected:
    // Reads the picture file named in a text into the bitmap; false when it cannot.
    virtual bool LoadPicture(const std::string& path, bool jpeg, OBitmap* picture);

private:
    struct Paragraph;
    // Makes the canvas's pixels again after ReleaseCanvas.
    void RestoreCanvas();
    bool m_canvas_released = false;
    struct Layout;

    // Size of the text in the style, measured on the canvas; 0 x 0 when it cannot be measured.
    void Measure(const TextStyle& style, const char* text, int* width, int* height);
    int SpaceWidth(const TextStyle& style);
    int WHeight(const TextStyle& style);
    void LayOutParagraph(Layout& layout, const std::string& paragraph);
    // Applies a tag word; false when the word is no tag.
    bool ApplyTag(Layout& layout, const std::string& word, const std::string& lower);
    void RegisterPicture(const std::string& word, bool jpeg);
    // The size of the picture registered under the name; false when there is none.
    bool PictureSize(const std::string& name, int* width, int* height) const;
    // The pixels of the picture registered under the name, read when needed; null for none.
    const OBitmap* ShownPicture(const std::string& name);
    // Draws the lines from the start onto the target, with the colour key drawn as key_as;
    // false when no word was drawn.
    // Lines are drawn origin_y rows higher, so that a target of a band of rows from there gets
    // its part of them (lines well outside it are passed over).
    bool DrawLines(OBitmap* target, int start, bool pixel_mode, int key, int key_as, int origin_y = 0);
    void DrawWord(OBitmap* target, const AScrollWord* word, const AScrollString* line, int x, int y, int key,
                  int key_as);
    // Gives the canvas (drawn over the key) a mask from the same lines drawn over the probe
    // colour, so that smoothed edges blend with what lies behind the view.
    // Builds the mask from the lines drawn over the probe colour a band of rows at a time.
    void BuildEdgeMask(int start, bool pixel_mode, int key, int probe_color);
    // The mask rows [y0, y1) from the canvas and a probe band whose row 0 is canvas row y0;
    // needed is set when a pixel needs the mask.
    void EdgeMaskRows(const OBitmap* probe, uint8_t* mask, int y0, int y1, int key, int probe_color,
                      bool* needed);
    // Draws the keyed canvas over m_backdrop_color in place, as a screen would draw it there.
    void ComposeOverBackdrop();
};
