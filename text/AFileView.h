#pragma once
// A text box whose text comes from a file: an enciphered mark-up text read with the owner's
// key, or with an empty key a plain text file read line by line. The file is read once; a view
// out of sight can drop its laid-out lines, its pictures and its canvas's pixels and lay the
// text out again from what it kept.

#include "text/ATextBox.h"

#include <string>

class AFileView : public ATextBox {
public:
    AFileView(OEngine* engine, int x, int y, int z, int width, const OClip* up, const OClip* down,
              const OClip* slider, const OClip* track, const OClip* background, std::string file_name,
              std::string key, const TextStyle* style, int alignment, bool shadow, int shadow_color,
              int margin_top, int margin_left, int margin_bottom, int margin_right, bool released = false);
    ~AFileView() override;

    // Line feeds count as blanks; a file that cannot be read shows "Invalid file".
    void LoadEncipheredFile(const std::string& file_name, const std::string& key);
    // A line "\n" or "<br>" ends a paragraph; a file that cannot be opened shows
    // "Invalid file name".
    void LoadTextFile(const std::string& file_name);

    // Frees the laid-out lines, the pictures the text names and the canvas's pixels; the text
    // stays.
    void ReleaseText();
    // Lays the kept text out again (reading its pictures) when it was released.
    void RestoreText();

    std::string m_file_name;
    std::string m_key;
    std::string m_text;       // as last shown
    std::string m_fault;      // what is wrong with the enciphered file last read; empty when fine
    bool m_released = false;  // the text is kept but not laid out

private:
    // Justified in the view's present style and shadow, from the top.
    void ShowText(std::string text);
};
