#pragma once
// A General MIDI sound font read for a few pieces only: the synthesiser builds tables for every
// preset it is given, so it gets a copy of the font that names only the presets the pieces can
// choose. The copy is the original file up to its preset data, followed by new preset data; the
// sample data stays where it is in the file and is read from there.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <set>
#include <string>
#include <vector>

// In a set of programs: program 0 of the percussion bank only, the preset a reset gives the
// percussion channel.
constexpr int kPercussionDefault = 128;

// The programs a Standard MIDI File can sound: those its program changes choose, on any channel;
// 0 when a melodic channel plays a note before any program change reaches it (a reset leaves it
// on program 0); kPercussionDefault when the percussion channel plays (a program it chooses that
// the percussion bank lacks falls back to that one). A system exclusive event may reset the
// channels, so after one every channel counts as on program 0. False when the bytes are no MIDI
// file or a track cannot be read to its end.
bool ReadMidiPrograms(const std::string& bytes, std::set<int>* programs);

struct SoundFontSubset {
    std::string path;                  // the original file
    uint64_t head = 0;                 // bytes of it kept: everything before its preset data
    std::vector<unsigned char> front;  // the first of those, up to the sample data, held here
    std::vector<unsigned char> tail;   // the new preset data, a whole LIST chunk
    std::shared_ptr<std::FILE> file;   // the original, open: the rest of head is read from it
    int presets = 0;                   // presets kept
    int instruments = 0;               // instruments kept

    uint64_t Size() const { return head + tail.size(); }
    // Copies count bytes of the copy from offset on; false past its end. The synthesiser reads an
    // instrument's samples each time a piece chooses it: the file stays open and the headers stay
    // here, so that the copy holds together when the file is deleted, replaced or damaged later,
    // and sample bytes the file no longer holds read as zeros, as silence.
    bool Read(uint64_t offset, void* buffer, size_t count) const;
};

// The sound font at path, open for reading; null when it cannot be opened.
std::shared_ptr<std::FILE> OpenSoundFont(const std::string& path);

// Makes the copy of the sound font at path with every preset, in every bank, whose program is in
// programs (program 0 of the percussion bank also for kPercussionDefault), and the instruments
// they use. False when the file is no sound font laid out as usual
// (information, samples, then preset data at its end) or its preset data does not hold together.
bool MakeSoundFontSubset(const std::string& path, const std::set<int>& programs, SoundFontSubset* subset);
// The same from the font opened from path before, whatever lies at path now.
bool MakeSoundFontSubset(const std::shared_ptr<std::FILE>& file, const std::string& path,
                         const std::set<int>& programs, SoundFontSubset* subset);
// The whole of the font opened from path, for a font no copy can be made of, held as a copy is:
// everything but its samples here, the samples read from the open file. False when the file is
// no sound font laid out as usual.
bool MakeWholeSoundFont(const std::shared_ptr<std::FILE>& file, const std::string& path,
                        SoundFontSubset* whole);
