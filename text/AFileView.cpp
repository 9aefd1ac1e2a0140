/*
 * Fills a text box from a file, enciphered or plain, and can drop the layout while keeping the
 * text. Both loaders turn the file, or a message about its failure, into one string and pass it to
 * ShowText, which stores it and lays it out unless the view is released. ReleaseText and
 * RestoreText switch between the two states without reading the text file again.
 */
#include "text/AFileView.h"

#include "engine/EncipheredFile.h"
#include "text/AScrollText.h"

#include <algorithm>
#include <fstream>
#include <utility>

AFileView::AFileView(OEngine* engine, int x, int y, int z, int width, const OClip* up, const OClip* down,
                     const OClip* slider, const OClip* track, const OClip* background, std::string file_name,
                     std::string key, const TextStyle* style, int alignment, bool shadow, int shadow_color,
                     int margin_top, int margin_left, int margin_bottom, int margin_right, bool released)
    : ATextBox(engine, x, y, z, width, up, down, slider, track, background, std::string(), style, alignment,
               shadow, shadow_color, margin_top, margin_left, margin_bottom, margin_right, true),
      m_file_name(std::move(file_name)), m_key(std::move(key)), m_released(released)
{
    // The loaders take references and assign m_file_name and m_key, so they get copies rather than
    // the members themselves.
    if (!m_key.empty())
        LoadEncipheredFile(std::string(m_file_name), std::string(m_key));
    else
        LoadTextFile(std::string(m_file_name));
    m_pixel_mode = true;
    // With the flag already set, ShowText has only stored the text, so just the canvas is left to
    // drop.
    if (m_released)
        m_text_view->ReleaseCanvas();
}

AFileView::~AFileView() = default;

void AFileView::LoadEncipheredFile(const std::string& file_name, const std::string& key)
{
    m_file_name = file_name;
    m_key = key;
    std::string text;
    FileFault fault = kFileFine;
    int error = 0;
    m_fault.clear();
    if (!ReadEncipheredFile(m_file_name.c_str(), text, m_key.c_str(), static_cast<int>(m_key.size()), &fault,
                            &error)) {
        m_fault = DescribeFileFault(fault, error);
        text = "Invalid file: " + m_file_name + " " + m_fault;
    }
    // Paragraphs end with the break tag, not with the file's lines.
    std::replace(text.begin(), text.end(), '\n', ' ');
    ShowText(std::move(text));
}

void AFileView::LoadTextFile(const std::string& file_name)
{
    std::string text;
    std::ifstream in;
    if (!file_name.empty())
        in.open(file_name, std::ios::binary);
    if (file_name.empty() || !in) {
        text = "Invalid file name";
        m_file_name = "Invalid file name";
    } else {
        std::string line;
        while (std::getline(in, line)) {
            // Files written with CR LF line ends read as they would in text mode.
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            if (line == "\\n" || line == "<br>")
                line = " \n";
            // The blank keeps words of neighbouring lines apart: lines "ab" and "cd" become "ab cd
            // ". Only a break line, replaced above, puts a line feed into the text.
            text += line;
            text += ' ';
        }
        m_file_name = file_name;
        m_key.clear();
    }
    ShowText(std::move(text));
}

void AFileView::ReleaseText()
{
    if (m_released)
        return;
    m_released = true;
    m_text_view->Clear();
    m_text_view->ReleaseCanvas();
}

void AFileView::RestoreText()
{
    if (!m_released)
        return;
    // Must be cleared before ShowText, which otherwise stores the text and returns without laying
    // it out.
    m_released = false;
    ShowText(m_text);
}

void AFileView::ShowText(std::string text)
{
    m_text = text;
    if (m_released)
        return;
    // The view has no shadow colour of its own apart from its shadow style's text colour.
    const TextStyle style = m_text_view->m_style;
    const int shadow_color = m_text_view->m_shadow_style.m_text_color;
    m_text_view->Clear();
    SetText(std::move(text), 1, &style, m_text_view->m_shadow, shadow_color);
}
