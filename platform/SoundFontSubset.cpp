/*
 * Works out which programs a MIDI file can sound and builds a smaller sound font holding just the
 * presets for them. ReadMidiPrograms scans the tracks and gathers a set of programs;
 * MakeSoundFontSubset finds the font's parts with ReadLayout, checks its tables, marks the
 * instruments in use and copies them renumbered through ZoneCopier. The result is never written
 * out as a file: Read joins the held front, the open original and the held tail into one range of
 * bytes. MakeWholeSoundFont fills the same structure with the original preset data.
 */
#include "platform/SoundFontSubset.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <iterator>
#include <map>
#include <utility>

#include <unistd.h>

namespace {

uint32_t Le32(const unsigned char* p)
{
    // The top byte is widened before the shift, as a value of 0x80 or more shifted by 24 does not
    // fit an int.
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

unsigned Le16(const unsigned char* p)
{
    return p[0] | (p[1] << 8);
}

void PutLe16(unsigned char* p, unsigned v)
{
    p[0] = static_cast<unsigned char>(v);
    p[1] = static_cast<unsigned char>(v >> 8);
}

void PutLe32(unsigned char* p, uint32_t v)
{
    PutLe16(p, v & 0xFFFF);
    PutLe16(p + 2, v >> 16);
}

uint32_t Be32(const unsigned char* p)
{
    return (static_cast<uint32_t>(p[0]) << 24) | (p[1] << 16) | (p[2] << 8) | p[3];
}

// A variable-length quantity of a MIDI file; false when it runs past end.
bool ReadVarLen(const unsigned char*& p, const unsigned char* end, uint32_t* value)
{
    // Each byte adds seven bits, and its high bit says that another follows: 0x81 0x48 gives 1 *
    // 128 + 72 = 200. A fourth byte that still asks for more makes the quantity invalid.
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) {
        if (p >= end)
            return false;
        const unsigned char c = *p++;
        v = (v << 7) | (c & 0x7F);
        if (!(c & 0x80)) {
            *value = v;
            return true;
        }
    }
    return false;
}

// Channels count from 0 here, so this is the one musicians call channel 10.
constexpr int kPercussionChannel = 9;
// Larger than any tick reached, so std::min and < work on channels without a change and need no
// special case.
constexpr uint64_t kNever = UINT64_MAX;

// What one track of a MIDI file does to the channels' programs.
struct TrackPrograms {
    uint64_t first_change[16];  // tick of each channel's first program change, or kNever
    // Only notes with no earlier change in their own track are kept; ReadMidiPrograms decides
    // later whether another track had set the channel.
    std::vector<std::pair<int, uint64_t>> unset_notes;  // channel and tick of notes before one here
    bool percussion = false;                            // a note on the percussion channel
    bool exclusive = false;                             // a system exclusive event
};

// Reads one track's events; false when they do not hold together.
bool ReadTrackPrograms(const unsigned char* p, const unsigned char* end, std::set<int>* programs,
                       TrackPrograms* track)
{
    std::fill(std::begin(track->first_change), std::end(track->first_change), kNever);
    // Zero means that no running status is in force.
    unsigned status = 0;
    uint64_t tick = 0;
    while (p < end) {
        uint32_t delta = 0;
        // A delta time must be followed by an event, so a track that ends right after one is
        // refused.
        if (!ReadVarLen(p, end, &delta) || p >= end)
            return false;
        tick += delta;
        // A set high bit marks a new status byte. Otherwise the byte is already data and the last
        // channel status applies again, so p stays where it is.
        if (*p & 0x80)
            status = *p++;
        else if (status == 0 || status >= 0xF0)
            return false;  // running status needs a channel message before it
        if (status == 0xFF || status == 0xF0 || status == 0xF7) {
            // A meta event has a type byte before its length; it is stepped over, since no meta
            // event matters here.
            if (status == 0xFF && p++ >= end)
                return false;
            uint32_t length = 0;
            // The length is compared with the bytes left before p moves, so p cannot pass end.
            if (!ReadVarLen(p, end, &length) || length > static_cast<uint32_t>(end - p))
                return false;
            p += length;
            track->exclusive |= status != 0xFF;
            status = 0;  // meta and system exclusive events cancel running status
            continue;
        }
        if (status > 0xF0)
            return false;
        const unsigned kind = status >> 4;
        const int channel = static_cast<int>(status & 0x0F);
        // Program change (0xC) and channel pressure (0xD) carry one data byte, the other channel
        // messages two.
        const int data = kind == 0xC || kind == 0xD ? 1 : 2;
        // Data bytes have a clear high bit, which also keeps programs within 0 to 127, apart from
        // kPercussionDefault.
        if (end - p < data || (p[0] & 0x80) || (data == 2 && (p[1] & 0x80)))
            return false;
        if (kind == 0xC) {
            programs->insert(p[0]);
            track->first_change[channel] = std::min(track->first_change[channel], tick);
        } else if (kind == 0x9 && p[1] != 0) {  // a note on; velocity 0 is a note off
            // A percussion note only sets a flag, whatever program changes came before it, because
            // kPercussionDefault is the fallback for that channel.
            if (channel == kPercussionChannel)
                track->percussion = true;
            else if (track->first_change[channel] == kNever)
                track->unset_notes.emplace_back(channel, tick);
        }
        p += data;
    }
    return true;
}

// The records of one kind in the preset data.
struct Records {
    // Points into a buffer owned elsewhere, which must outlive this and keep its size.
    const unsigned char* data = nullptr;
    size_t size = 0;   // bytes of one record
    size_t count = 0;  // records, the terminal one included
    const unsigned char* At(size_t i) const { return data + i * size; }
};

// The nine kinds of records, in the order the preset data holds them.
const char* const kKinds[] = {"phdr", "pbag", "pmod", "pgen", "inst", "ibag", "imod", "igen", "shdr"};
// In step with kKinds. All the sizes are even, so chunks made of whole records need no padding
// byte.
const size_t kRecordSizes[] = {38, 4, 10, 4, 22, 4, 10, 4, 46};
enum { kPhdr, kPbag, kPmod, kPgen, kInst, kIbag, kImod, kIgen, kShdr };

// The amount of this generator is an index into the instrument headers, so it must change when
// instruments are renumbered.
constexpr unsigned kGenInstrument = 41;
constexpr unsigned kPercussionBank = 128;

// Headers (presets or instruments) with their zones, copied for a selection of headers.
class ZoneCopier {
public:
    // bag_field is the byte offset, inside a header, of the index of its first zone. The tables
    // are kept by reference and must outlive the copier.
    ZoneCopier(const Records& headers, size_t bag_field, const Records& bags, const Records& mods,
               const Records& gens)
        : m_headers(headers), m_bag_field(bag_field), m_bags(bags), m_mods(mods), m_gens(gens)
    {
    }

    // The terminal record is not a header of its own. The count must be at least 1 or the
    // subtraction wraps, which Check tests first.
    size_t Headers() const { return m_headers.count - 1; }
    size_t BagOf(size_t header) const { return Le16(m_headers.At(header) + m_bag_field); }

    // The zones of every header lie in order inside the tables.
    bool Check() const
    {
        if (m_headers.count < 1 || m_bags.count < 1 || m_mods.count < 1 || m_gens.count < 1)
            return false;
        // A header's zones run from its own index up to that of the next header, so the indexes
        // may not fall. The last one must still name a record, as the end of a zone is read from
        // the bag after it.
        for (size_t h = 0; h < Headers(); ++h)
            if (BagOf(h) > BagOf(h + 1) || BagOf(h + 1) >= m_bags.count)
                return false;
        // The same rule one level down: a bag holds its first generator in bytes 0 and 1 and its
        // first modulator in bytes 2 and 3, and the next bag's values end both runs.
        for (size_t b = 0; b + 1 < m_bags.count; ++b) {
            const unsigned char* bag = m_bags.At(b);
            const unsigned char* next = m_bags.At(b + 1);
            if (Le16(bag) > Le16(next) || Le16(next) >= m_gens.count || Le16(bag + 2) > Le16(next + 2) ||
                Le16(next + 2) >= m_mods.count)
                return false;
        }
        return true;
    }

    // Calls f with every generator record of the header's zones.
    template <class F> void ForEachGen(size_t header, F f) const
    {
        // Check must have succeeded before this or Copy runs, as neither tests the indexes it
        // follows.
        for (size_t b = BagOf(header); b < BagOf(header + 1); ++b)
            for (size_t g = Le16(m_bags.At(b)); g < Le16(m_bags.At(b + 1)); ++g)
                f(m_gens.At(g));
    }

    // Appends the header and its zones; remap gives a generator record its new amount.
    template <class Remap> void Copy(size_t header, Remap remap)
    {
        Append(&m_out_headers, m_headers.At(header), m_headers.size);
        // The copied header still holds its old zone index. The number of bags already written is
        // where its zones now begin: after three bags, it gets 3.
        PutLe16(&m_out_headers[m_out_headers.size() - m_headers.size + m_bag_field],
                OutCount(m_out_bags, m_bags));
        for (size_t b = BagOf(header); b < BagOf(header + 1); ++b) {
            const unsigned char* bag = m_bags.At(b);
            const unsigned char* next = m_bags.At(b + 1);
            unsigned char out_bag[4];
            // Both counts are taken before this zone's records are appended, so they are the
            // indexes of its first ones.
            PutLe16(out_bag, OutCount(m_out_gens, m_gens));
            PutLe16(out_bag + 2, OutCount(m_out_mods, m_mods));
            Append(&m_out_bags, out_bag, 4);
            for (size_t g = Le16(bag); g < Le16(next); ++g) {
                Append(&m_out_gens, m_gens.At(g), 4);
                // The amount is the last two bytes of the record just appended; remap sees the
                // original record, not the copy.
                PutLe16(&m_out_gens[m_out_gens.size() - 2], remap(m_gens.At(g)));
            }
            for (size_t m = Le16(bag + 2); m < Le16(next + 2); ++m)
                Append(&m_out_mods, m_mods.At(m), m_mods.size);
        }
    }

    // Closes every table with its terminal record, pointing past the copied ones.
    void Finish()
    {
        // Must run once, after the last Copy: the terminal header's zone index is what ends the
        // zones of the last copied header.
        Append(&m_out_headers, m_headers.At(m_headers.count - 1), m_headers.size);
        PutLe16(&m_out_headers[m_out_headers.size() - m_headers.size + m_bag_field],
                OutCount(m_out_bags, m_bags));
        unsigned char out_bag[4];
        // These counts have to be taken before the terminal generator and modulator go in below,
        // or the last zone would take them in as its own.
        PutLe16(out_bag, OutCount(m_out_gens, m_gens));
        PutLe16(out_bag + 2, OutCount(m_out_mods, m_mods));
        Append(&m_out_bags, out_bag, 4);
        Append(&m_out_mods, m_mods.At(m_mods.count - 1), m_mods.size);
        Append(&m_out_gens, m_gens.At(m_gens.count - 1), m_gens.size);
    }

    // Complete tables only after Finish.
    std::vector<unsigned char> m_out_headers, m_out_bags, m_out_mods, m_out_gens;

private:
    static void Append(std::vector<unsigned char>* out, const unsigned char* p, size_t n)
    {
        out->insert(out->end(), p, p + n);
    }
    static unsigned OutCount(const std::vector<unsigned char>& out, const Records& r)
    {
        // Callers copy each header at most once and zones do not overlap, so the counts stay
        // within the 16-bit indexes of the original.
        return static_cast<unsigned>(out.size() / r.size);
    }

    const Records& m_headers;
    size_t m_bag_field;
    const Records& m_bags;
    const Records& m_mods;
    const Records& m_gens;
};

void AppendChunk(std::vector<unsigned char>* out, const char* id, const std::vector<unsigned char>& data)
{
    unsigned char header[8];
    std::memcpy(header, id, 4);
    // The size leaves out the 8 bytes of this header. No padding follows, so data must have an
    // even length.
    PutLe32(header + 4, static_cast<uint32_t>(data.size()));
    out->insert(out->end(), header, header + 8);
    out->insert(out->end(), data.begin(), data.end());
}

bool ReadAt(std::FILE* file, uint64_t offset, void* buffer, size_t count)
{
    // Moves the shared position of the file, and counts a short read as failure.
    return fseeko(file, static_cast<off_t>(offset), SEEK_SET) == 0 &&
           std::fread(buffer, 1, count, file) == count;
}

// Where a font's parts lie, with everything before its samples.
struct FontLayout {
    // Just past the last byte that the RIFF header claims.
    uint64_t riff_end = 0;
    uint64_t samples = 0;  // where the sample data begins
    uint64_t pdta = 0;     // the preset data list, after the samples
    // The size field of the list: it counts the four bytes of the list type but not the 8-byte
    // header.
    uint32_t pdta_size = 0;
    std::vector<unsigned char> front;  // the file up to samples
};

// The layout of a sound font laid out as usual: information, samples, then preset data.
bool ReadLayout(std::FILE* file, FontLayout* layout)
{
    unsigned char riff[12];
    if (!ReadAt(file, 0, riff, 12) || std::memcmp(riff, "RIFF", 4) != 0 ||
        std::memcmp(riff + 8, "sfbk", 4) != 0)
        return false;
    // The size field leaves out the first 8 bytes. The sum is made in 64 bits so that a large size
    // cannot wrap.
    const uint64_t riff_end = 8 + static_cast<uint64_t>(Le32(riff + 4));
    // What is held is read whole, so no size field may claim more than the file holds.
    const off_t file_size = fseeko(file, 0, SEEK_END) == 0 ? ftello(file) : -1;
    if (file_size < 0 || riff_end > static_cast<uint64_t>(file_size))
        return false;
    uint64_t at = 12;
    uint64_t pdta = 0;
    uint32_t pdta_size = 0;
    uint64_t samples = 0;
    const char* const lists[] = {"INFO", "sdta", "pdta"};
    for (const char* expected : lists) {
        unsigned char list[12];
        // Each list must start exactly where the one before ended, so another order or an extra
        // chunk between them fails here.
        if (at + 12 > riff_end || !ReadAt(file, at, list, 12) || std::memcmp(list, "LIST", 4) != 0 ||
            std::memcmp(list + 8, expected, 4) != 0)
            return false;
        const uint32_t size = Le32(list + 4);
        // At least the four bytes of the list type must be there, which also lets callers subtract
        // 4 from pdta_size.
        if (size < 4 || at + 8 + size > riff_end)
            return false;
        if (std::memcmp(expected, "sdta", 4) == 0) {
            // Past the header of its first chunk, the samples.
            samples = at + 12;
            unsigned char chunk[8];
            // With 12 bytes or more the list has room for its type and a chunk header, and the
            // samples start 20 bytes into the list. A smaller list leaves the mark right after its
            // type.
            if (size >= 12 && ReadAt(file, samples, chunk, 8))
                samples += 8;
        }
        // Overwritten on each pass, so the values of the last list, the preset data, remain.
        pdta = at;
        pdta_size = size;
        // Chunks start at even offsets: a list of 101 bytes takes 8 + 101 + 1 = 110.
        at += 8 + size + (size & 1);
    }
    layout->front.resize(static_cast<size_t>(samples));
    if (!ReadAt(file, 0, layout->front.data(), layout->front.size()))
        return false;
    layout->riff_end = riff_end;
    layout->samples = samples;
    layout->pdta = pdta;
    layout->pdta_size = pdta_size;
    return true;
}

}  // namespace

bool ReadMidiPrograms(const std::string& bytes, std::set<int>* programs)
{
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const unsigned char* end = p + bytes.size();
    // The header chunk takes 14 bytes: 8 of id and length, then 6 of data.
    if (bytes.size() < 14 || std::memcmp(p, "MThd", 4) != 0)
        return false;
    // Gathered apart, so that programs stays as it was when a later track fails.
    std::set<int> found;
    std::vector<TrackPrograms> tracks;
    // The header chunk and chunks of unknown kinds are skipped by their length. Fewer than 8 bytes
    // left over at the end are ignored.
    while (end - p >= 8) {
        const uint32_t length = Be32(p + 4);
        if (length > static_cast<uint64_t>(end - p - 8))
            return false;
        if (std::memcmp(p, "MTrk", 4) == 0) {
            tracks.emplace_back();
            if (!ReadTrackPrograms(p + 8, p + 8 + length, &found, &tracks.back()))
                return false;
        }
        p += 8 + length;
    }
    // The player sends each tick's events track by track, so a program change in an earlier
    // track reaches a channel before a note at the same tick in a later one; one in a later track
    // may come after it however early its tick.
    uint64_t earlier[16];
    // For each channel, the earliest program change in the tracks already passed.
    std::fill(std::begin(earlier), std::end(earlier), kNever);
    for (const TrackPrograms& track : tracks) {
        if (track.exclusive)
            found.insert(0);
        if (track.percussion)
            found.insert(kPercussionDefault);
        // With a change at tick 0 in one track and a note at tick 0 in a later one, 0 < 0 is false
        // and program 0 is not needed. With the two tracks swapped, the entry is still kNever and
        // program 0 is added.
        for (const auto& note : track.unset_notes)
            if (note.second < earlier[note.first])
                found.insert(0);
        // Done after the test above, since a track's own changes were already weighed while it was
        // read.
        for (int c = 0; c < 16; ++c)
            earlier[c] = std::min(earlier[c], track.first_change[c]);
    }
    // Adds to what the set holds, so one set can collect the programs of several pieces.
    programs->insert(found.begin(), found.end());
    return true;
}

bool SoundFontSubset::Read(uint64_t offset, void* buffer, size_t count) const
{
    // Comparing with the space left, rather than adding offset and count, avoids a sum that could
    // wrap.
    if (offset > Size() || count > Size() - offset)
        return false;
    auto* out = static_cast<unsigned char*>(buffer);
    // The request is served in up to three steps, each moving offset, out and count on. With head
    // at 1000 and front ending at 100, 50 bytes from 980 take 20 from the file and 30 from tail.
    if (offset < front.size()) {
        const size_t n = static_cast<size_t>(std::min<uint64_t>(count, front.size() - offset));
        std::memcpy(out, front.data() + offset, n);
        offset += n;
        out += n;
        count -= n;
    }
    if (count > 0 && offset < head) {
        const size_t n = static_cast<size_t>(std::min<uint64_t>(count, head - offset));
        size_t got = 0;
        while (file && got < n) {
            // pread leaves the file position alone, so this does not disturb other users of the
            // same open file.
            const ssize_t r = ::pread(fileno(file.get()), out + got, n - got, static_cast<off_t>(offset + got));
            if (r < 0 && errno == EINTR)
                continue;
            // An error or the end of the file ends the loop; what was not read is zeroed below.
            if (r <= 0)
                break;
            got += static_cast<size_t>(r);
        }
        std::memset(out + got, 0, n - got);
        offset += n;
        out += n;
        count -= n;
    }
    // Whatever is left starts at head or beyond, so the subtraction cannot wrap.
    if (count > 0)
        std::memcpy(out, tail.data() + (offset - head), count);
    return true;
}

std::shared_ptr<std::FILE> OpenSoundFont(const std::string& path)
{
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file)
        return nullptr;
    // The file is closed when the last holder lets go, so each subset made from it keeps it
    // readable.
    return std::shared_ptr<std::FILE>(file, [](std::FILE* f) { std::fclose(f); });
}

bool MakeWholeSoundFont(const std::shared_ptr<std::FILE>& file, const std::string& path, SoundFontSubset* whole)
{
    FontLayout layout;
    if (!file || !ReadLayout(file.get(), &layout))
        return false;
    // Everything but the samples is held, as in a copy: the preset data and whatever follows it.
    std::vector<unsigned char> tail(static_cast<size_t>(layout.riff_end - layout.pdta));
    // The structure is filled only after this last read, so a failure leaves it unchanged.
    if (!ReadAt(file.get(), layout.pdta, tail.data(), tail.size()))
        return false;
    whole->path = path;
    whole->head = layout.pdta;
    whole->front = std::move(layout.front);
    whole->tail = std::move(tail);
    whole->file = file;
    // Nothing is selected here, so the counts of kept presets and instruments stay at 0.
    whole->presets = 0;
    whole->instruments = 0;
    return true;
}

bool MakeSoundFontSubset(const std::string& path, const std::set<int>& programs, SoundFontSubset* subset)
{
    // A font that cannot be opened arrives as null, which the other overload turns into false.
    return MakeSoundFontSubset(OpenSoundFont(path), path, programs, subset);
}

bool MakeSoundFontSubset(const std::shared_ptr<std::FILE>& held, const std::string& path,
                         const std::set<int>& programs, SoundFontSubset* subset)
{
    std::FILE* file = held.get();
    if (!file)
        return false;
    FontLayout layout;
    // The preset data is last, as it is replaced.
    if (!ReadLayout(file, &layout) ||
        layout.pdta + 8 + layout.pdta_size + (layout.pdta_size & 1) != layout.riff_end)
        return false;
    const uint64_t pdta = layout.pdta;
    // The list type was checked by ReadLayout and is left out, so data begins with the first of
    // the nine chunks.
    std::vector<unsigned char> data(layout.pdta_size - 4);
    if (!ReadAt(file, pdta + 12, data.data(), data.size()))
        return false;
    std::vector<unsigned char>& front = layout.front;

    Records r[9];
    size_t pos = 0;
    for (int k = 0; k < 9; ++k) {
        // pos never exceeds data.size(), because each size is checked before pos moves past it;
        // the subtraction therefore cannot wrap.
        if (data.size() - pos < 8 || std::memcmp(&data[pos], kKinds[k], 4) != 0)
            return false;
        const uint32_t size = Le32(&data[pos + 4]);
        if (size > data.size() - pos - 8 || size % kRecordSizes[k] != 0 || size == 0)
            return false;
        // data must not be resized from here on, as the records point into it.
        r[k].data = &data[pos + 8];
        r[k].size = kRecordSizes[k];
        r[k].count = size / kRecordSizes[k];
        pos += 8 + size;
    }

    ZoneCopier presets(r[kPhdr], 24, r[kPbag], r[kPmod], r[kPgen]);
    ZoneCopier instruments(r[kInst], 20, r[kIbag], r[kImod], r[kIgen]);
    if (!presets.Check() || !instruments.Check())
        return false;
    std::vector<size_t> kept_presets;
    // -1 means unused and 0 marks an instrument in use; the marks are replaced by real indexes
    // further down.
    std::vector<int> new_index(instruments.Headers(), -1);
    bool fine = true;
    for (size_t p = 0; p < presets.Headers(); ++p) {
        const int program = static_cast<int>(Le16(r[kPhdr].At(p) + 20));
        // Program and bank are the 16-bit fields at bytes 20 and 22 of a preset header.
        const bool percussion_default = program == 0 && Le16(r[kPhdr].At(p) + 22) == kPercussionBank &&
                                        programs.count(kPercussionDefault);
        if (!programs.count(program) && !percussion_default)
            continue;
        kept_presets.push_back(p);
        presets.ForEachGen(p, [&](const unsigned char* gen) {
            if (Le16(gen) != kGenInstrument)
                return;
            // The lambda can only leave itself, so a bad index is noted in fine and the whole call
            // fails after the loop. Copying relies on this, as it looks up new_index without a
            // test.
            if (Le16(gen + 2) >= instruments.Headers())
                fine = false;
            else
                new_index[Le16(gen + 2)] = 0;
        });
    }
    if (!fine)
        return false;
    int instrument_count = 0;
    for (size_t i = 0; i < new_index.size(); ++i) {
        if (new_index[i] < 0)
            continue;
        // Numbers follow the original order: if instruments 2, 5 and 9 are in use, they become 0,
        // 1 and 2.
        new_index[i] = instrument_count++;
        // Amounts inside instruments are kept, sample indexes among them, which is why the sample
        // headers are later copied whole.
        instruments.Copy(i, [](const unsigned char* gen) { return Le16(gen + 2); });
    }
    for (size_t p : kept_presets)
        presets.Copy(p, [&](const unsigned char* gen) {
            // Every instrument named by a kept preset was marked above, so its new index is not -1
            // here.
            return Le16(gen) == kGenInstrument ? static_cast<unsigned>(new_index[Le16(gen + 2)])
                                               : Le16(gen + 2);
        });
    presets.Finish();
    instruments.Finish();

    // The list type comes first and counts toward the size of the LIST chunk; the nine chunks
    // follow in the order of kKinds.
    std::vector<unsigned char> body = {'p', 'd', 't', 'a'};
    AppendChunk(&body, "phdr", presets.m_out_headers);
    AppendChunk(&body, "pbag", presets.m_out_bags);
    AppendChunk(&body, "pmod", presets.m_out_mods);
    AppendChunk(&body, "pgen", presets.m_out_gens);
    AppendChunk(&body, "inst", instruments.m_out_headers);
    AppendChunk(&body, "ibag", instruments.m_out_bags);
    AppendChunk(&body, "imod", instruments.m_out_mods);
    AppendChunk(&body, "igen", instruments.m_out_gens);
    AppendChunk(&body, "shdr",
                std::vector<unsigned char>(r[kShdr].data, r[kShdr].data + r[kShdr].size * r[kShdr].count));
    // Nothing in subset has been touched before this point, so every failure above leaves it as it
    // was.
    subset->tail.clear();
    AppendChunk(&subset->tail, "LIST", body);
    subset->path = path;
    // The new list starts where the old one did, so all offsets before it, the samples included,
    // stay the same. Both head and tail must be set before Size is used for the size field.
    subset->head = pdta;
    // The file's size field says the size of the copy.
    PutLe32(front.data() + 4, static_cast<uint32_t>(subset->Size() - 8));
    subset->front = std::move(front);
    // Shares the open file, since the sample data is still read from it.
    subset->file = held;
    subset->presets = static_cast<int>(kept_presets.size());
    subset->instruments = instrument_count;
    return true;
}
