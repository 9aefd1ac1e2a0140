// Copies of a sound font with some presets only, and the programs a MIDI file chooses.
#include "platform/SoundFontSubset.h"
#include "tests/support/AudioFiles.h"
#include "tests/support/MemoryCap.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using Bytes = std::vector<unsigned char>;

// RIFF numbers are little-endian, so the low byte goes first: 300 (0x012C) is appended as 0x2C,
// 0x01. Bits above the sixteenth are dropped by the casts.
void Put16(Bytes* b, unsigned v)
{
    b->push_back(static_cast<unsigned char>(v));
    b->push_back(static_cast<unsigned char>(v >> 8));
}

void Put32(Bytes* b, uint32_t v)
{
    Put16(b, v & 0xFFFF);
    Put16(b, v >> 16);
}

// Names fill a fixed field of 20 bytes, padded with zeros. A name of 20 letters or more would
// leave no zero at its end, and the tests read names back as C strings, so names here must stay
// shorter.
void PutName(Bytes* b, const std::string& name)
{
    for (size_t i = 0; i < 20; ++i)
        b->push_back(i < name.size() ? static_cast<unsigned char>(name[i]) : 0);
}

// The size counts the data without the eight bytes of id and size. No pad byte is added after data
// of odd length, which RIFF asks for, so callers pass data of even length.
Bytes Chunk(const char* id, const Bytes& data)
{
    Bytes b(id, id + 4);
    Put32(&b, static_cast<uint32_t>(data.size()));
    b.insert(b.end(), data.begin(), data.end());
    return b;
}

// The four letters of the type belong to the list's data and count in its size: a list holding one
// 12-byte chunk has size 16.
Bytes List(const char* type, const std::vector<Bytes>& chunks)
{
    Bytes data(type, type + 4);
    for (const Bytes& c : chunks)
        data.insert(data.end(), c.begin(), c.end());
    return Chunk("LIST", data);
}

// A zone: its generators (operator, amount) and how many modulators it has.
struct Zone {
    // For kInstrument and kSampleId the amount is an index into the instruments or the samples;
    // for kPan it is a plain value that a copy must leave alone.
    std::vector<std::pair<unsigned, unsigned>> gens;
    int mods = 0;
};
struct Header {
    std::string name;
    unsigned program = 0, bank = 0;  // presets only
    std::vector<Zone> zones;
};

// The preset data of a font: headers, bags, modulators, generators of the presets, then of the
// instruments, then the samples.
Bytes PresetData(const std::vector<Header>& presets, const std::vector<Header>& instruments, int samples)
{
    std::vector<Bytes> chunks;
    // Presets and instruments have the same four tables and differ in the header record alone, so
    // one loop writes both.
    for (int level = 0; level < 2; ++level) {
        const std::vector<Header>& headers = level == 0 ? presets : instruments;
        Bytes hdr, bag, mod, gen;
        // These counts run through the whole level and are not reset per header, because headers
        // and bags refer to their parts by position in the shared tables.
        unsigned bags = 0, mods = 0, gens = 0;
        // Must be called before the header's zones are written: it stores the current bag count,
        // which is then the index of the header's first zone.
        auto header = [&](const std::string& name, unsigned program, unsigned bank) {
            PutName(&hdr, name);
            if (level == 0) {
                Put16(&hdr, program);
                Put16(&hdr, bank);
                Put16(&hdr, bags);
                // Three unused 32-bit fields bring the record to its full length: 20 + 3 * 2 + 3 *
                // 4 = 38 bytes. An instrument's record is 20 + 2 = 22.
                Put32(&hdr, 0);
                Put32(&hdr, 0);
                Put32(&hdr, 0);
            } else {
                Put16(&hdr, bags);
            }
        };
        for (const Header& h : headers) {
            header(h.name, h.program, h.bank);
            for (const Zone& z : h.zones) {
                // A bag holds the indexes of its zone's first generator and modulator, so it is
                // written before the zone's own are counted. With kPresets the zones of "kit five"
                // get (3, 1) and (4, 1): three generators and one modulator come before them.
                Put16(&bag, gens);
                Put16(&bag, mods);
                ++bags;
                for (auto [op, amount] : z.gens) {
                    Put16(&gen, op);
                    Put16(&gen, amount);
                    ++gens;
                }
                for (int m = 0; m < z.mods; ++m) {
                    // One modulator record is ten bytes. All modulators are alike, since the tests
                    // look at how many there are and not at what they do.
                    mod.insert(mod.end(), {2, 1, 48, 0, 0x2C, 0x01, 0, 0, 0, 0});
                    ++mods;
                }
            }
        }
        // A header's zones end where the next header's begin, so the last real one needs a
        // terminal record after it. Its bag index is the total number of zones, and the bag that
        // follows holds the totals of generators and modulators in the same way.
        header(level == 0 ? "EOP" : "EOI", 0, 0);
        Put16(&bag, gens);
        Put16(&bag, mods);
        mod.insert(mod.end(), 10, 0);
        gen.insert(gen.end(), 4, 0);
        chunks.push_back(Chunk(level == 0 ? "phdr" : "inst", hdr));
        chunks.push_back(Chunk(level == 0 ? "pbag" : "ibag", bag));
        chunks.push_back(Chunk(level == 0 ? "pmod" : "imod", mod));
        chunks.push_back(Chunk(level == 0 ? "pgen" : "igen", gen));
    }
    Bytes shdr;
    // One round more than there are samples, for the terminal record "EOS".
    for (int s = 0; s <= samples; ++s) {
        PutName(&shdr, s < samples ? "S" + std::to_string(s) : "EOS");
        // The fields get values that differ by sample and by field, 20 to 24 for sample 2. With
        // the name and the six bytes below, a record is 20 + 20 + 6 = 46 bytes.
        for (int f = 0; f < 5; ++f)
            Put32(&shdr, s < samples ? static_cast<uint32_t>(s * 10 + f) : 0);
        shdr.insert(shdr.end(), {60, 0, 0, 0, 1, 0});
    }
    chunks.push_back(Chunk("shdr", shdr));
    return List("pdta", chunks);
}

// What is passed as "after" lies inside the RIFF chunk and is counted in its size, so the file
// stays well formed but the preset data is no longer its last part.
Bytes SoundFont(const Bytes& pdta, const Bytes& after = Bytes())
{
    Bytes body = {'s', 'f', 'b', 'k'};
    for (const Bytes& part : {List("INFO", {Chunk("ifil", {2, 0, 1, 0})}),
                              List("sdta", {Chunk("smpl", Bytes(64, 7))}), pdta, after})
        body.insert(body.end(), part.begin(), part.end());
    return Chunk("RIFF", body);
}

constexpr unsigned kInstrument = 41, kSampleId = 53, kPan = 17;

// Four presets over three instruments; program 5 is in two banks.
const std::vector<Header> kPresets = {
    {"piano", 0, 0, {{{{kPan, 10}}, 0}, {{{kInstrument, 0}}, 0}}},
    {"five", 5, 0, {{{{kInstrument, 2}}, 1}}},
    {"kit five", 5, 128, {{{{kInstrument, 1}}, 0}, {{{kPan, 3}, {kInstrument, 2}}, 0}}},
    {"seven", 7, 0, {{{{kInstrument, 1}}, 0}}},
};
// Instrument i1 has two zones and two modulators where the others have one zone and none, so an
// index that is not moved correctly in a copy shows up as a wrong number.
const std::vector<Header> kInstruments = {
    {"i0", 0, 0, {{{{kSampleId, 0}}, 0}}},
    {"i1", 0, 0, {{{{kPan, 1}}, 2}, {{{kSampleId, 1}}, 0}}},
    {"i2", 0, 0, {{{{kSampleId, 2}}, 0}}},
};

// What a copy says, read back: the records of its preset data by kind.
std::map<std::string, Bytes> ReadPresetData(const Bytes& font)
{
    std::map<std::string, Bytes> kinds;
    // Skips "RIFF", its size and "sfbk" to reach the first list. The search then steps from list
    // to list, comparing the type that stands eight bytes into each.
    size_t at = 12;
    while (at + 12 <= font.size() && std::memcmp(&font[at + 8], "pdta", 4) != 0)
        at += 8 + (font[at + 4] | font[at + 5] << 8 | font[at + 6] << 16);
    // Steps over "LIST", the size and "pdta" to the first table, then reads to the end of the
    // font, so the preset data has to come last. Sizes are put together from three bytes, enough
    // for fonts below 16 MB.
    for (at += 12; at + 8 <= font.size();) {
        const size_t size = font[at + 4] | font[at + 5] << 8 | font[at + 6] << 16;
        kinds[std::string(&font[at], &font[at] + 4)] = Bytes(&font[at + 8], &font[at + 8] + size);
        at += 8 + size;
    }
    return kinds;
}

// Does no bounds check: the tests assert a table's size before they read from it.
unsigned At16(const Bytes& b, size_t i)
{
    return b[i] | b[i + 1] << 8;
}

// Overwrites four bytes in place, where Put32 appends, so a finished font can be given a false
// size without moving anything else.
void SetLe32(Bytes* b, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        (*b)[at + i] = static_cast<unsigned char>(v >> (8 * i));
}

// Whether a process that may take only a little more memory than it has refuses to copy the font:
// it dies instead when a size field makes it ask for more.
bool RefusedWithLittleMemory(const std::string& path, const std::set<int>& programs)
{
    // The cap on memory cannot be allowed to hit the test runner, so the attempt is made in a
    // child process.
    const pid_t pid = fork();
    if (pid == 0) {
        // 256u << 20 is 256 MB. Exit codes keep the outcomes apart: 0 refused, 1 copied, 2 no cap
        // set, 3 an exception.
        if (!CapAddressSpace(256u << 20))
            _exit(2);
        try {
            SoundFontSubset subset;
            // _exit ends the child without running the exit handlers or flushing the output
            // buffers it inherited from the test runner.
            _exit(MakeSoundFontSubset(path, programs, &subset) ? 1 : 0);
        } catch (...) {
            _exit(3);  // out of memory, not back into the test runner
        }
    }
    int status = 0;
    // A failed fork, a child killed by a signal and exit codes other than 0 all count as not
    // refused.
    return pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

class SoundFontSubsetTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder = MakeTempFolder();
        ASSERT_FALSE(folder.empty());
    }
    void TearDown() override { std::filesystem::remove_all(folder); }
    std::string Write(const Bytes& bytes)
    {
        // The counter gives each font of a test its own path, so a later one does not overwrite an
        // earlier one.
        const std::string path = folder + "/font" + std::to_string(++files) + ".sf2";
        EXPECT_TRUE(WriteFileBytes(path, bytes));
        return path;
    }
    // The whole copy, read as the loader reads it.
    Bytes ReadCopy(const SoundFontSubset& subset)
    {
        Bytes copy(subset.Size());
        EXPECT_TRUE(subset.Read(0, copy.data(), copy.size()));
        // Ten bytes from five before the end: half of the range exists, and the read must still
        // fail as a whole.
        Bytes piece(10);
        EXPECT_FALSE(subset.Read(subset.Size() - 5, piece.data(), piece.size())) << "past its end";
        return copy;
    }
    std::string folder;
    int files = 0;
};

}  // namespace

TEST_F(SoundFontSubsetTest, CopyHoldsThePresetsOfTheProgramsInEveryBankAndTheirInstruments)
{
    const Bytes font = SoundFont(PresetData(kPresets, kInstruments, 3));
    SoundFontSubset subset;
    // Program 5 is "five" in bank 0 and "kit five" in bank 128. Together they name i2 and i1, so
    // i0 has to go and the other two move down.
    ASSERT_TRUE(MakeSoundFontSubset(Write(font), {5}, &subset));
    EXPECT_EQ(subset.presets, 2);
    EXPECT_EQ(subset.instruments, 2);
    const Bytes copy = ReadCopy(subset);
    ASSERT_EQ(copy.size(), subset.Size());
    // The RIFF size leaves out its own eight-byte header. It changes with the copy's length, which
    // is why the comparison with the font below starts at byte 8.
    EXPECT_EQ(copy[4] | copy[5] << 8 | copy[6] << 16 | copy[7] << 24, static_cast<int>(copy.size()) - 8);
    // The information and the samples are the file's own.
    EXPECT_TRUE(std::equal(copy.begin() + 8, copy.begin() + static_cast<long>(subset.head), font.begin() + 8));

    auto kinds = ReadPresetData(copy);
    ASSERT_EQ(kinds.size(), 9u);
    const Bytes& phdr = kinds["phdr"];
    ASSERT_EQ(phdr.size(), 3 * 38u);
    EXPECT_STREQ(reinterpret_cast<const char*>(&phdr[0]), "five");
    EXPECT_STREQ(reinterpret_cast<const char*>(&phdr[38]), "kit five");
    // Offsets in a preset record: name at 0, program at 20, bank at 22, first bag at 24.
    EXPECT_EQ(At16(phdr, 38 + 22), 128u) << "bank kept";
    EXPECT_STREQ(reinterpret_cast<const char*>(&phdr[76]), "EOP");
    // Bags: one zone for "five", two for "kit five", then the terminal one.
    EXPECT_EQ(At16(phdr, 24), 0u);
    EXPECT_EQ(At16(phdr, 38 + 24), 1u);
    EXPECT_EQ(At16(phdr, 76 + 24), 3u);
    const Bytes& pbag = kinds["pbag"];
    ASSERT_EQ(pbag.size(), 4 * 4u);
    // Bag 3 is the terminal one, at byte 12. The zones before it hold 1 + 1 + 2 = 4 generators.
    EXPECT_EQ(At16(pbag, 12), 4u) << "generators in all";
    EXPECT_EQ(At16(pbag, 14), 1u) << "modulators in all";
    // The generators point at the instruments' new places: i1 is first, i2 second.
    const Bytes& pgen = kinds["pgen"];
    ASSERT_EQ(pgen.size(), 5 * 4u);
    // "five" named instrument 2, now at 1; "kit five" named 1, now at 0, and then 2 again. The pan
    // amount 3 must come through unchanged. The fifth record is the terminal one.
    const unsigned expected_gens[][2] = {{kInstrument, 1}, {kInstrument, 0}, {kPan, 3}, {kInstrument, 1}};
    for (size_t g = 0; g < 4; ++g) {
        EXPECT_EQ(At16(pgen, g * 4), expected_gens[g][0]) << "generator " << g;
        EXPECT_EQ(At16(pgen, g * 4 + 2), expected_gens[g][1]) << "generator " << g;
    }
    const Bytes& inst = kinds["inst"];
    ASSERT_EQ(inst.size(), 3 * 22u);
    EXPECT_STREQ(reinterpret_cast<const char*>(&inst[0]), "i1");
    EXPECT_STREQ(reinterpret_cast<const char*>(&inst[22]), "i2");
    // i1 fills bags 0 and 1, so i2 starts at 2 and the terminal record says 3.
    EXPECT_EQ(At16(inst, 22 + 20), 2u);
    EXPECT_EQ(At16(inst, 44 + 20), 3u);
    EXPECT_EQ(kinds["imod"].size(), 3 * 10u) << "i1's two modulators and the terminal one";
    // Sample numbers stay: every sample header is kept.
    const Bytes& igen = kinds["igen"];
    // i1's pan and sample, i2's sample and the terminal record. Bytes 6 and 10 hold the two sample
    // numbers, still 1 and 2 although their instruments moved.
    ASSERT_EQ(igen.size(), 4 * 4u);
    EXPECT_EQ(At16(igen, 4 + 2), 1u);
    EXPECT_EQ(At16(igen, 8 + 2), 2u);
    EXPECT_EQ(kinds["shdr"].size(), 4 * 46u);
}

TEST_F(SoundFontSubsetTest, ProgramsNotInTheFontGiveAnEmptyCopy)
{
    SoundFontSubset subset;
    // Finding no preset is not a failure: the call succeeds, and the tables hold their terminal
    // records alone.
    ASSERT_TRUE(
        MakeSoundFontSubset(Write(SoundFont(PresetData(kPresets, kInstruments, 3))), {9, 100}, &subset));
    EXPECT_EQ(subset.presets, 0);
    EXPECT_EQ(subset.instruments, 0);
    auto kinds = ReadPresetData(ReadCopy(subset));
    EXPECT_EQ(kinds["phdr"].size(), 38u);
    EXPECT_EQ(kinds["inst"].size(), 22u);
}

// The percussion channel's first preset can come without the melodic program 0 beside it.
TEST_F(SoundFontSubsetTest, PercussionDefaultKeepsTheKitOfProgramZeroOnly)
{
    // Program 0 stands in banks 0, 128 and 1, which tells the percussion default, matching "kit"
    // alone, from a plain 0, matching all three.
    const std::vector<Header> presets = {
        {"piano", 0, 0, {{{{kInstrument, 0}}, 0}}},
        {"kit", 0, 128, {{{{kInstrument, 1}}, 0}}},
        {"kit five", 5, 128, {{{{kInstrument, 2}}, 0}}},
        {"bank one piano", 0, 1, {{{{kInstrument, 0}}, 0}}},
    };
    const std::string font = Write(SoundFont(PresetData(presets, kInstruments, 3)));
    const struct {
        std::set<int> programs;
        std::vector<std::string> names;
    } cases[] = {
        {{kPercussionDefault}, {"kit"}},
        {{0}, {"piano", "kit", "bank one piano"}},
        {{5, kPercussionDefault}, {"kit", "kit five"}},
        {{5}, {"kit five"}},
    };
    for (const auto& c : cases) {
        SoundFontSubset subset;
        ASSERT_TRUE(MakeSoundFontSubset(font, c.programs, &subset));
        auto kinds = ReadPresetData(ReadCopy(subset));
        const Bytes& phdr = kinds["phdr"];
        std::vector<std::string> names;
        // The strict comparison leaves out the terminal record: with two presets the table has 114
        // bytes, and at 76 the sum 76 + 38 is no longer below it.
        for (size_t at = 0; at + 38 < phdr.size(); at += 38)
            names.emplace_back(reinterpret_cast<const char*>(&phdr[at]));
        // The message reads the first program of the set, so a case must not have an empty set.
        EXPECT_EQ(names, c.names) << "programs " << *c.programs.begin() << " of " << c.programs.size();
        EXPECT_EQ(subset.presets, static_cast<int>(c.names.size()));
    }
}

TEST_F(SoundFontSubsetTest, FontsThatDoNotHoldTogetherGiveNoCopy)
{
    std::vector<Header> bad_instrument = kPresets;
    // The instruments are 0 to 2, so 3 is the smallest index that is wrong. It is also the place
    // of the terminal record, which must not pass for an instrument.
    bad_instrument[1].zones[0].gens[0].second = 3;  // no instrument 3
    Bytes not_riff = SoundFont(PresetData(kPresets, kInstruments, 3));
    not_riff[0] = 'X';
    Bytes bag_past_end = SoundFont(PresetData(kPresets, kInstruments, 3));
    // The terminal preset header's bag index, in the first record kind of the preset data.
    const size_t phdr = static_cast<size_t>(
        std::search(bag_past_end.begin(), bag_past_end.end(), "phdr", "phdr" + 4) - bag_past_end.begin());
    // Past the chunk's id and size, past four presets of 38 bytes, to the bag index at 24. The bag
    // table has 7 records, six zones and the terminal one, so 200 is far outside.
    bag_past_end[phdr + 8 + 4 * 38 + 24] = 200;
    // The preset data and the whole file claim nearly 4 GB: the copy must not ask for that.
    Bytes sizes_past_end = SoundFont(PresetData(kPresets, kInstruments, 3));
    const size_t pdta = static_cast<size_t>(
        std::search(sizes_past_end.begin(), sizes_past_end.end(), "pdta", "pdta" + 4) - sizes_past_end.begin());
    const uint32_t claimed = 0xF0000000;
    // The list's size stands just before its type, hence four bytes back from "pdta".
    SetLe32(&sizes_past_end, pdta - 4, claimed);
    // The RIFF size is made to agree with the list's: the list would end at pdta + claimed, less
    // the eight-byte header. The two claims then contradict the file's real length but not each
    // other.
    SetLe32(&sizes_past_end, 4, static_cast<uint32_t>(pdta + claimed - 8));
    const struct {
        const char* name;
        Bytes font;
    } cases[] = {
        {"a preset names an instrument that is not there",
         SoundFont(PresetData(bad_instrument, kInstruments, 3))},
        {"not a RIFF file", not_riff},
        {"something after the preset data",
         SoundFont(PresetData(kPresets, kInstruments, 3), Chunk("junk", {1, 2}))},
        {"a bag index past the table", bag_past_end},
        {"cut short", Bytes(not_riff.begin(), not_riff.begin() + 100)},
        {"sizes claiming more than the file holds", sizes_past_end},
    };
    // Programs 0, 5 and 7 choose all four presets, so a fault in one of them cannot be missed
    // because that preset was left out.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(RefusedWithLittleMemory(Write(c.font), {0, 5, 7}));
    }
    SoundFontSubset subset;
    EXPECT_FALSE(MakeSoundFontSubset(folder + "/none.sf2", {0}, &subset));
}

TEST(MidiPrograms, ProgramChangesOfEveryTrackAndChannel)
{
    // Builds a format 1 file with 96 ticks to the quarter note. The track count goes into the low
    // byte alone, enough for the one or two tracks used here.
    const auto file = [](const std::vector<Bytes>& tracks) {
        std::string s = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 1, 0, static_cast<char>(tracks.size()), 0, 96};
        for (const Bytes& t : tracks) {
            s += "MTrk";
            // MIDI lengths are big-endian, unlike those of the sound font, so the highest byte is
            // written first.
            for (int shift = 24; shift >= 0; shift -= 8)
                s += static_cast<char>((t.size() >> shift) & 0xFF);
            s.append(t.begin(), t.end());
        }
        return s;
    };
    const Bytes end_of_track = {0, 0xFF, 0x2F, 0};
    // Closes a track, so the cases list just their own events. The case of a track cut short
    // passes its bytes to file() directly and gets no end.
    const auto track = [&](Bytes events) {
        events.insert(events.end(), end_of_track.begin(), end_of_track.end());
        return events;
    };
    const struct {
        const char* name;
        // The data contains zero bytes, so literals that have them are given with their length;
        // otherwise the string would end at the first one.
        std::string midi;
        bool readable;
        // Program 0 is expected where a note sounds on a channel that has no program yet. With
        // program 4 set on channel 1 and a note on channel 0 the result is {0, 4}. A note-on with
        // velocity 0 is a note off and adds nothing.
        std::set<int> programs;
    } cases[] = {
        {"one track", file({track({0, 0xC0, 12, 0, 0x90, 60, 100, 0x81, 0x00, 60, 0})}), true, {12}},
        {"two tracks, drum channel, running status",
         file({track({0, 0xC1, 4}), track({0, 0xC9, 25, 10, 26, 0, 0xB0, 0, 1})}),
         true,
         {4, 25, 26}},
        {"meta and system exclusive events between, which may reset the channels",
         file({track({0, 0xFF, 0x51, 3, 7, 0xA1, 0x20, 0, 0xF0, 2, 0x7E, 0xF7, 0, 0xC2, 33})}),
         true,
         {0, 33}},
        {"meta events only", file({track({0, 0xFF, 0x51, 3, 7, 0xA1, 0x20, 0, 0xC2, 33})}), true, {33}},
        {"other chunks skipped", file({track({0, 0xC0, 1})}) + std::string("XFIH\0\0\0\2ab", 10), true, {1}},
        {"a note with no program change", file({track({0, 0x90, 60, 100})}), true, {0}},
        {"a note before the program change", file({track({0, 0x90, 60, 100, 10, 0xC0, 5})}), true, {0, 5}},
        {"a note off before it", file({track({0, 0x90, 60, 0, 0, 0xC0, 5, 0, 0x90, 60, 9})}), true, {5}},
        {"another channel's program change", file({track({0, 0xC1, 4, 0, 0x90, 60, 100})}), true, {0, 4}},
        {"an earlier track's program change at the same tick",
         file({track({4, 0xC3, 7}), track({4, 0x93, 60, 100})}),
         true,
         {7}},
        {"a later track's program change, however early",
         file({track({4, 0x93, 60, 100}), track({0, 0xC3, 7})}),
         true,
         {0, 7}},
        {"an earlier track's program change after the note",
         file({track({9, 0xC3, 7}), track({4, 0x93, 60, 100})}),
         true,
         {0, 7}},
        {"percussion notes", file({track({0, 0x99, 36, 100})}), true, {kPercussionDefault}},
        {"percussion notes on a chosen kit",
         file({track({0, 0xC9, 25, 0, 0x99, 36, 100})}),
         true,
         {25, kPercussionDefault}},
        {"a track cut short", file({Bytes{0, 0xC0}}), false, {}},
        {"running status after a meta event", file({track({0, 0xC0, 1, 0, 0xFF, 1, 0, 2})}), false, {}},
        {"not a MIDI file", std::string("RIFF\0\0\0\0WAVEfmt ", 16), false, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::set<int> programs;
        EXPECT_EQ(ReadMidiPrograms(c.midi, &programs), c.readable);
        // After a failed read the contents of the set are left unchecked.
        if (c.readable) {
            EXPECT_EQ(programs, c.programs);
        }
    }
}
