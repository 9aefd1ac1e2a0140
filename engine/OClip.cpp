/*
 * Keeps an animation as either a list of frames or a list of groups, each group being a clip with
 * frames of its own, and plays it by time. Loading parses the whole file first, fills a table of
 * bitmaps, lets repeats share pixels and then hands the bitmaps over through AddFrame, which makes
 * the clip their owner. In play, Update passes elapsed time to the current group, whose frame
 * action runs in RunAction and usually ends in SetFrame. SetFrame puts the shown bitmap into layer
 * 0 and copies it to the parent, so CurrentFrame works on either level. Move is separate from this
 * and changes just the position and the path.
 */
#include "engine/OClip.h"

#include "DataKeys.h"
#include "engine/ClipFile.h"
#include "platform/FileFault.h"
#include "engine/OBitmap.h"
#include "engine/Resample.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>

namespace {

double Sign(double v)
{
    return v > 0 ? 1.0 : v < 0 ? -1.0 : 0.0;
}

// Bitmaps made while loading a file, deleted unless handed over to the clip.
struct LoadTable {
    // Same order as the file's bitmap entries, so a frame record's bitmap number is an index here.
    // Entries are owned by the table until their m_used flag is set.
    std::vector<OBitmap*> m_bitmaps;
    std::vector<bool> m_used;
    // Owned here just while no bitmap sits in it; after that the section goes with its last user.
    DibSection* m_atlas = nullptr;

    ~LoadTable()
    {
        // An atlas nobody was placed in has no user to delete it.
        const bool orphan_atlas = m_atlas && m_atlas->m_users == 0;
        // The orphan test has to come before these deletes: deleting the last bitmap placed in the
        // atlas also ends the atlas, and its user count could then no longer be read.
        for (size_t i = m_bitmaps.size(); i-- > 0;)
            if (!m_used[i])
                delete m_bitmaps[i];
        if (orphan_atlas)
            delete m_atlas;
    }
};

// Turns one parsed entry into pixels and, if it has one, a mask. On false the bitmap may be half
// filled; the caller leaves it in the table, which deletes it.
bool FillBitmap(OBitmap* bmp, const ClipBitmapEntry& e, DibSection* atlas)
{
    // Create gives an atlas picture its place at the stated size first; the JPEG loader then finds
    // a bitmap of that size and decodes into it. Outside the atlas the loader makes the pixels
    // itself.
    if (ClipTypeIsPicture(e.m_type)) {
        if (e.m_in_atlas && !bmp->Create(e.m_width, e.m_height, -1, atlas))
            return false;
        // The picture's length is stated in the file: a stream the decoder finds corrupt is damage.
        if (!bmp->LoadJpegMemory(e.m_jpeg.data(), static_cast<int>(e.m_jpeg.size()),
                                 e.m_in_atlas ? atlas : nullptr, true))
            return false;
        // The mask that follows was sized from the stream's frame header.
        if (bmp->GetWidth() != e.m_width || bmp->GetHeight() != e.m_height)
            return false;
    } else {
        if (!bmp->Create(e.m_width, e.m_height, -1, e.m_in_atlas ? atlas : nullptr))
            return false;
        // Rows in the entry are packed without padding, top row first, while the section's rows
        // have their own stride and run bottom-up. So rows are copied one at a time through
        // GetRow, not as one block.
        const size_t row = static_cast<size_t>(e.m_width) * 3;
        for (int y = 0; y < e.m_height; ++y)
            std::memcpy(bmp->GetRow(y), e.m_pixels + row * static_cast<size_t>(y), row);
    }
    if (e.m_mask) {
        uint8_t* mask = bmp->AllocAlphaMask();
        if (!mask)
            return false;
        // The entry's mask is top first and the bitmap's is bottom-up: with a height of 3, row 0
        // goes to mask row 2 and row 2 to mask row 0. The extra bytes past the last row keep the
        // 255 that AllocAlphaMask gave them.
        const size_t w = static_cast<size_t>(e.m_width);
        for (int y = 0; y < e.m_height; ++y)
            std::memcpy(mask + static_cast<size_t>(e.m_height - 1 - y) * w,
                        e.m_mask + static_cast<size_t>(y) * w, w);
        // Comes after the last write, since the block may from here on belong to other bitmaps
        // too.
        bmp->ShareEqualMask();
    }
    return true;
}

// For each bitmap, the first earlier raw bitmap of the atlas with the same size, pixels and
// mask; the bitmap itself when there is none.
std::vector<size_t> FindRepeats(const ClipFileImage& image)
{
    const size_t count = image.m_bitmaps.size();
    std::vector<size_t> first(count);
    for (size_t j = 0; j < count; ++j) {
        first[j] = j;
        const ClipBitmapEntry& b = image.m_bitmaps[j];
        // JPEG entries have no raw pixels to compare and stay their own first.
        if (!b.m_in_atlas || !b.m_pixels)
            continue;
        const size_t area = static_cast<size_t>(b.m_width) * static_cast<size_t>(b.m_height);
        for (size_t i = 0; i < j; ++i) {
            const ClipBitmapEntry& a = image.m_bitmaps[i];
            // Skipping entries that are repeats themselves keeps the result one step deep: if 0, 2
            // and 5 are equal, first[5] is 0 and not 2. The cheap size and mask tests also keep
            // the memcmp calls below within both blocks.
            if (first[i] != i || !a.m_in_atlas || !a.m_pixels || a.m_width != b.m_width ||
                a.m_height != b.m_height || (a.m_mask == nullptr) != (b.m_mask == nullptr))
                continue;
            if (std::memcmp(a.m_pixels, b.m_pixels, area * 3) == 0 &&
                (!a.m_mask || std::memcmp(a.m_mask, b.m_mask, area) == 0)) {
                first[j] = i;
                break;
            }
        }
    }
    return first;
}

// Leaves out of the atlas the bitmaps that repeat an earlier one (their frames share the
// earlier one's pixels), but only where no frame reads other pixels than before: a subpixel
// draw also reads the column right of a bitmap and the row above it, and the last bitmap's
// right column lies in the row padding. *dropped marks the bitmaps left out; false
// when the atlas stays as it is.
bool CompactAtlas(const ClipFileImage& image, const std::vector<size_t>& first, LoadTable* table,
                  std::vector<bool>* dropped)
{
    DibSection* old = table->m_atlas;
    if (!old || !old->HasMemory())
        return false;
    // Atlas bitmaps in file order. The checks below take the next one in this list as the
    // right-hand neighbour, and the new atlas is filled in the same order.
    std::vector<size_t> order;
    for (size_t i = 0; i < image.m_bitmaps.size(); ++i)
        if (image.m_bitmaps[i].m_in_atlas)
            order.push_back(i);
    const auto data = [&](size_t i) { return table->m_bitmaps[i]->m_data; };
    // Memory rows 0..rows-1 of two columns of the old atlas hold the same bytes.
    const auto same_column = [&](int x0, int x1, int rows) {
        for (int r = 0; r < rows; ++r) {
            const uint8_t* row = old->m_bits + int64_t(r) * old->m_stride;
            if (std::memcmp(row + int64_t(x0) * 3, row + int64_t(x1) * 3, 3) != 0)
                return false;
        }
        return true;
    };
    std::vector<size_t> kept;
    std::vector<size_t> left_out;
    int width = old->m_width;
    for (size_t p = 0; p < order.size(); ++p) {
        const size_t j = order[p];
        // The first bitmap has no left neighbour to check, and the last has no following one, so
        // order[p + 1] below is valid for whatever gets past this test.
        if (first[j] == j || kept.empty() || p + 1 == order.size()) {
            kept.push_back(j);
            continue;
        }
        // The kept bitmap to the left would read the next one's first column instead, and the
        // repeat's frames would read what follows the first copy.
        const OBitmapData* left = data(kept.back());
        const OBitmapData* repeat = data(j);
        const OBitmapData* copy = data(first[j]);
        // Example: A, B, A again and C, with widths 10, 4, 10 and 6, begin at columns 0, 10, 14
        // and 24. Without the second A, B would read column 24 on its right instead of 14, and the
        // repeat's frames would read column 10 instead of 24. Both pairs must match, one row above
        // the bitmap included as far as the section has one.
        if (same_column(left->m_dib_x + left->m_width, data(order[p + 1])->m_dib_x,
                        std::min(left->m_height + 1, old->m_height)) &&
            same_column(copy->m_dib_x + copy->m_width, repeat->m_dib_x + repeat->m_width,
                        std::min(repeat->m_height + 1, old->m_height))) {
            left_out.push_back(j);
            // Running width of the new atlas if everything in left_out really goes.
            width -= data(j)->m_width;
        } else {
            kept.push_back(j);
        }
    }
    // The row padding (and so what the last column reads) depends on the width modulo 4.
    while (!left_out.empty() && (old->m_width - width) % 4 != 0) {
        // Example: leaving out 10 columns of 30 changes the width by 10, which is not a multiple
        // of 4, so the repeat goes back in; leaving out 10 and 6 changes it by 16 and stands.
        // Repeats return from the end of the list, which keeps the checks made for the earlier
        // ones valid.
        width += data(left_out.back())->m_width;
        left_out.pop_back();
    }
    if (left_out.empty())
        return false;
    dropped->assign(image.m_bitmaps.size(), false);
    for (size_t j : left_out)
        (*dropped)[j] = true;

    auto* fresh = new DibSection();
    // Nothing has been moved yet, so a failure here just leaves the old atlas in use.
    if (!fresh->Create(width, old->m_height)) {
        delete fresh;
        dropped->clear();
        return false;
    }
    for (size_t j : order) {
        if ((*dropped)[j])
            continue;
        OBitmap* bitmap = table->m_bitmaps[j];
        OBitmapData* d = bitmap->m_data;
        // Saved before AddUser, which gives the bitmap its column in the new section; the copy
        // below needs both columns.
        const int old_x = d->m_dib_x;
        fresh->AddUser(bitmap);
        for (int r = 0; r < d->m_height; ++r)
            std::memcpy(fresh->m_bits + int64_t(r) * fresh->m_stride + int64_t(d->m_dib_x) * 3,
                        old->m_bits + int64_t(r) * old->m_stride + int64_t(old_x) * 3, size_t(d->m_width) * 3);
        // The bitmaps left out still use the old atlas: it goes with the last of them.
        old->RemoveUser(bitmap);
        d->m_dib = fresh;
    }
    // From here the table's destructor and the loader's final atlas test look at the new section.
    // The old one is left to the bitmaps that were not moved.
    table->m_atlas = fresh;
    return true;
}

}  // namespace

// Reset does not touch m_atlas, so it can be set after it.
OClip::OClip(DibSection* atlas)
{
    Reset();
    m_atlas = atlas;
}

// `unused` has no effect; CopyFrom merely hands it down to the groups.
OClip::OClip(const OClip* source, int unused)
{
    Reset();
    CopyFrom(source, unused);
}

OClip::~OClip()
{
    Clear();
}

// Sets fields to their defaults but leaves the frame and group lists, the path and the atlas
// alone. On a filled clip Clear has to come first, or the counts would say 0 with the lists still
// full. It also cuts the link to the parent.
void OClip::Reset()
{
    m_width = m_height = 0;
    for (int i = 0; i < 3; ++i)
        m_pos[i] = m_vel[i] = 0;
    m_transparency = -1;
    m_cFrame = m_frame_count = m_cGroup = m_group_count = 0;
    m_frame_delay = 100;
    m_parent = nullptr;
    // One empty layer, so that CopyFrom can write m_layers[0] directly.
    m_layers.assign(1, nullptr);
    // Update counts down just values above 0, so -1 means the clip does not run out.
    m_life = -1;
    m_frame_time = 0;
    m_Visible = true;
    m_Stop = false;
    m_AutoMove = true;
    m_subpixel = false;
    m_force_redraw = false;
    m_drawn_x = m_drawn_y = m_drawn_width = m_drawn_height = 0;
    m_drawn_visible = false;
    m_drawn_transparency = m_drawn_frame_id = 0;
    m_new_x = m_new_y = m_new_width = m_new_height = 0;
}

// Deletes the groups and frames this clip owns. The path, position and timing stay as they are,
// which is why callers follow with Reset.
void OClip::Clear()
{
    for (size_t i = m_groups.size(); i-- > 0;)
        delete m_groups[i];
    for (size_t i = m_frames.size(); i-- > 0;)
        delete m_frames[i];
    m_groups.clear();
    m_frames.clear();
    // Layers point at frames deleted above and own nothing; CurrentFrame gives null until
    // SetLayer0 makes the slot again.
    m_layers.clear();
    m_frame_count = m_group_count = 0;
    // The section dies with the last bitmap placed in it; this clip has none left.
    m_atlas = nullptr;
}

// The old contents go before the file is read, so a failed load leaves an empty clip, not the
// earlier one.
bool OClip::LoadFromFile(const char* path)
{
    Clear();
    Reset();
    std::vector<uint8_t> bytes;
    bool ok = false;
    try {
        ok = ReadWholeFile(path, bytes, static_cast<size_t>(-1), nullptr, nullptr);
    } catch (const std::bad_alloc&) {
        ok = false;
    }
    return ok && LoadFromMemory(bytes.data(), bytes.size());
}

// Reads and parses without making bitmaps or touching the clip. LoadFromMemory has further steps
// that can still fail, such as decoding the JPEG pictures and making the sections.
bool OClip::CheckFile(const char* path)
{
    std::vector<uint8_t> bytes;
    try {
        if (!ReadWholeFile(path, bytes, static_cast<size_t>(-1), nullptr, nullptr))
            return false;
        ClipFileImage image;
        return ParseClipFile(bytes.data(), bytes.size(), QV_KEY_CLIP, &image, nullptr);
    } catch (const std::bad_alloc&) {
        return false;
    }
}

// Frames are added after every bitmap has been filled, so a false return leaves the clip empty.
// Running out of memory also counts as false.
bool OClip::LoadFromMemory(const void* data, size_t size)
{
    Clear();
    Reset();
    if (!data)
        return false;
    try {
        ClipFileImage image;
        if (!ParseClipFile(static_cast<const uint8_t*>(data), size, QV_KEY_CLIP, &image, nullptr))
            return false;

        // Each early return and each exception below passes through this destructor, which deletes
        // what the clip has not taken.
        LoadTable table;
        if (image.m_atlas_used_width > 0) {
            // Only as large as what is placed in it: the header's size is not trusted.
            table.m_atlas = new DibSection();
            if (!table.m_atlas->Create(image.m_atlas_used_width, image.m_atlas_used_height))
                return false;
        }
        const size_t count = image.m_bitmaps.size();
        // With the room reserved, push_back cannot throw and lose the bitmap just made. The flags
        // are sized up front because the destructor reads one for every bitmap.
        table.m_bitmaps.reserve(count);
        table.m_used.assign(count, false);
        for (size_t i = 0; i < count; ++i) {
            table.m_bitmaps.push_back(new OBitmap());
            if (!FillBitmap(table.m_bitmaps.back(), image.m_bitmaps[i], table.m_atlas))
                return false;
        }
        // Animations repeat pictures: a repeat shares the first one's pixels and mask.
        const std::vector<size_t> first = FindRepeats(image);
        // Holds flags only when CompactAtlas returns true, hence the `compacted &&` test before
        // each use.
        std::vector<bool> dropped;
        const bool compacted = CompactAtlas(image, first, &table, &dropped);
        // Gives the caller a bitmap to own. If bitmap 3 was dropped as a repeat of 1, a frame
        // asking for 1 gets that bitmap and a later one asking for 3 gets a new object on the same
        // pixels. Offset, key and action belong to the object, so the two frames can still differ.
        // A repeat that stayed in the atlas is used as itself.
        const auto take = [&](size_t idx) {
            if (compacted && dropped[idx])
                idx = first[idx];
            // The first use takes the bitmap itself, later ones share its pixels.
            OBitmap* frame = table.m_bitmaps[idx];
            if (table.m_used[idx])
                frame = new OBitmap(*frame);
            table.m_used[idx] = true;
            return frame;
        };

        if (image.m_sequences.empty()) {
            // Without sequences each bitmap becomes one frame in file order, keyed on its own
            // top-left pixel.
            for (size_t i = 0; i < count; ++i) {
                OBitmap* frame = take(i);
                frame->SetColorKey(-1);
                AddFrame(frame);
            }
        } else {
            // Frames are built apart and handed over at once, so a failure leaves nothing.
            for (const std::vector<ClipFrameRecord>& seq : image.m_sequences) {
                // A single sequence puts its frames straight into this clip; two or more get a
                // group each.
                OClip* target = image.m_sequences.size() == 1 ? this : AddGroup();
                int number = 0;
                for (const ClipFrameRecord& r : seq) {
                    OBitmap* frame = take(static_cast<size_t>(r.m_bitmap));
                    frame->m_offset_x = r.m_offset_x;
                    frame->m_offset_y = r.m_offset_y;
                    frame->SetColorKey(ClipKeyMeansTopLeft(r.m_color_key) ? -1 : r.m_color_key);
                    target->AddFrame(frame);
                    // `number` follows the frame just added, so the action lands on that frame.
                    // The group argument is not looked at, as the target has frames of its own.
                    target->SetFrameAction(r.m_action, r.m_param1, r.m_param2, number++, -1);
                }
            }
            if (!m_groups.empty()) {
                // AddFrame left the last group's frame showing; a loaded clip shows group 0.
                m_cGroup = 0;
                m_cFrame = 0;
                m_frame_count = m_groups[0]->m_frame_count;
                SetLayer0(m_groups[0]->m_frames.empty() ? nullptr : m_groups[0]->m_frames[0]);
            }
        }
        // Unused bitmaps go with the table; the atlas lives on only if a frame sits in it.
        m_atlas = nullptr;
        // Looking at the table's bitmaps is enough: a shared copy is made only from one already
        // marked as used.
        for (size_t i = 0; i < count; ++i)
            if (table.m_used[i] && table.m_atlas && table.m_bitmaps[i]->m_data->m_dib == table.m_atlas)
                m_atlas = table.m_atlas;
        return true;
    } catch (const std::bad_alloc&) {
        // The table is gone by now, so Clear deletes just the frames and groups that were handed
        // over.
        Clear();
        Reset();
        return false;
    }
}

// Makes new bitmap objects on the same pixels. Only size, frames and groups are taken over;
// position, velocity, path, delay and the other fields get Reset's defaults, so a copy of a 40 ms
// clip plays at 100 ms. A null source, the clip itself or a source with both frames and groups
// leaves this clip unchanged.
void OClip::CopyFrom(const OClip* source, int unused)
{
    if (!source || source == this || (!source->m_frames.empty() && !source->m_groups.empty()))
        return;
    Clear();
    Reset();
    m_width = source->m_width;
    m_height = source->m_height;
    // Sized once: bursts, splinters and bubbles copy clips of many frames while the game plays.
    m_frames.reserve(source->m_frames.size());
    m_groups.reserve(source->m_groups.size());
    for (const OBitmap* f : source->m_frames) {
        OBitmap* copy = new OBitmap(*f);
        copy->m_action = f->m_action;
        copy->m_action_param1 = f->m_action_param1;
        copy->m_action_param2 = f->m_action_param2;
        m_frames.push_back(copy);
    }
    m_frame_count = static_cast<int>(m_frames.size());
    if (!m_frames.empty())
        m_layers[0] = m_frames[0];
    for (const OClip* g : source->m_groups) {
        OClip* copy = new OClip(nullptr);
        copy->CopyFrom(g, unused);
        // Set after CopyFrom, whose Reset clears the parent.
        copy->m_parent = this;
        m_groups.push_back(copy);
    }
    m_group_count = static_cast<int>(m_groups.size());
    if (m_frames.empty() && !m_groups.empty()) {
        m_frame_count = m_groups[0]->m_frame_count;
        // The count guards the access: group 0 may be empty, and layer 0 then stays null.
        if (m_frame_count != 0)
            m_layers[0] = m_groups[0]->m_frames[0];
    }
}

// A clip holds frames or groups, so adding a group to one with frames deletes them and resets the
// fields. The returned group belongs to this clip.
OClip* OClip::AddGroup()
{
    if (!m_frames.empty()) {
        Clear();
        Reset();
    }
    OClip* group = new OClip(m_atlas);
    group->m_parent = this;
    m_groups.push_back(group);
    m_group_count = static_cast<int>(m_groups.size());
    return group;
}

// Takes ownership of the frame; null is ignored. A clip that has groups loses them first. The
// clip's size is the largest width and the largest height seen: frames of 40x30 and 20x50 make it
// 40x50.
void OClip::AddFrame(OBitmap* frame)
{
    if (!frame)
        return;
    if (!m_groups.empty()) {
        Clear();
        Reset();
    }
    if (frame->GetWidth() > m_width)
        m_width = frame->GetWidth();
    if (frame->GetHeight() > m_height)
        m_height = frame->GetHeight();
    m_frames.push_back(frame);
    m_frame_count = static_cast<int>(m_frames.size());
    // Shows the first frame whichever one was added, without changing m_cFrame.
    SetLayer0(m_frames[0]);
    // A group passes its size and shown frame one level up, so the parent's size covers all groups
    // filled this way.
    if (m_parent) {
        if (m_width > m_parent->m_width)
            m_parent->m_width = m_width;
        if (m_height > m_parent->m_height)
            m_parent->m_height = m_height;
        m_parent->SetLayer0(m_layers[0]);
    }
}

// An out-of-range frame means the last one: with 5 frames, both -1 and 9 set frame 4. An
// out-of-range group means group 0.
void OClip::SetFrameAction(int action, int param1, int param2, int frame, int group)
{
    if (!m_frames.empty()) {
        const int n = static_cast<int>(m_frames.size());
        OBitmap* f = m_frames[static_cast<size_t>(frame >= 0 && frame < n ? frame : n - 1)];
        f->m_action = action;
        f->m_action_param1 = param1;
        f->m_action_param2 = param2;
    } else if (!m_groups.empty()) {
        const int n = static_cast<int>(m_groups.size());
        m_groups[static_cast<size_t>(group >= 0 && group < n ? group : 0)]->SetFrameAction(action, param1,
                                                                                           param2, frame, -1);
    }
}

// Shows a frame and restarts its time; an out-of-range number shows frame 0. On a clip with groups
// the work is done by the chosen group, which reports back to its parent.
void OClip::SetFrame(int frame, int group)
{
    if (!m_frames.empty()) {
        m_frame_time = 0;
        if (frame < 0 || frame >= static_cast<int>(m_frames.size()))
            frame = 0;
        m_cFrame = frame;
        m_frame_count = static_cast<int>(m_frames.size());
        // At this call m_cFrame is already new, while CurrentFrame still returns the bitmap shown
        // before.
        OnFrameChanged();
        SetLayer0(m_frames[static_cast<size_t>(frame)]);
        if (m_parent) {
            m_parent->SetLayer0(m_layers[0]);
            // The parent's layer always follows, but its frame number does so only when this group
            // is the current one; otherwise m_cFrame would count in another group.
            const int g = m_parent->m_cGroup;
            if (g >= 0 && g < static_cast<int>(m_parent->m_groups.size()) &&
                m_parent->m_groups[static_cast<size_t>(g)] == this)
                m_parent->m_cFrame = m_cFrame;
            m_parent->OnFrameChanged();
        }
    } else if (!m_groups.empty()) {
        m_group_count = static_cast<int>(m_groups.size());
        // -1 keeps the current group. m_cGroup is set before the group's SetFrame runs, so that
        // the group finds itself current and updates the parent's m_cFrame. The parent's
        // OnFrameChanged runs twice on this path, once from the group and once below.
        if (group != -1)
            m_cGroup = group >= 0 && group < m_group_count ? group : 0;
        else if (m_cGroup < 0 || m_cGroup >= m_group_count)
            m_cGroup = 0;
        OClip* g = m_groups[static_cast<size_t>(m_cGroup)];
        m_frame_count = g->m_frame_count;
        g->SetFrame(frame, -1);
        m_cFrame = g->m_cFrame;
        OnFrameChanged();
    }
}

// With groups, time is counted in the groups, so the delay is stored there. A group number out of
// range, -1 included, sets all of them.
void OClip::SetDelay(int ms, int group)
{
    if (m_groups.empty()) {
        m_frame_delay = ms;
    } else if (group >= 0 && group < static_cast<int>(m_groups.size())) {
        m_groups[static_cast<size_t>(group)]->SetDelay(ms, -1);
    } else {
        for (OClip* g : m_groups)
            g->SetDelay(ms, -1);
    }
}

void OClip::SetColorKey(int color)
{
    for (OBitmap* f : m_frames)
        f->SetColorKey(color);
    for (OClip* g : m_groups)
        g->SetColorKey(color);
}

// The level goes into the m_alpha of each bitmap present now; frames added later do not get it.
// Clips sharing the same pixels are not affected, since m_alpha belongs to the bitmap object.
void OClip::SetTransparency(int level)
{
    m_transparency = level;
    for (OBitmap* f : m_frames)
        f->m_alpha = level;
    for (OClip* g : m_groups)
        g->SetTransparency(level);
}

// Points are added behind those still to be reached unless `replace` is set; Move removes each one
// on arrival.
void OClip::SetPath(const std::deque<PointSpeed>& points, bool replace)
{
    if (replace)
        m_path.clear();
    m_path.insert(m_path.end(), points.begin(), points.end());
}

// Advances by velocity when there is no path, otherwise towards the first path point at that
// point's speed. `steps` scales either movement. The result says whether a point was reached, and
// *reached is written only then.
int OClip::Move(double steps, PointSpeed* reached)
{
    if (!m_AutoMove)
        return kClipMoved;
    if (m_path.empty()) {
        for (int i = 0; i < 3; ++i)
            m_pos[i] += m_vel[i] * steps;
        return kClipMoved;
    }
    // A copy, because the point is erased before it is handed out.
    const PointSpeed target = m_path.front();
    const double x = m_pos[0], y = m_pos[1];
    const double tx = target.m_x, ty = target.m_y, s = target.m_speed;
    double dx = 0, dy = 0;
    bool general = true;
    // Straight up/down or sideways: the tiny cross step keeps the distance test honest.
    if (std::fabs(tx - x) < 0.00001) {
        dx = 0.00001;
        dy = Sign(ty - y) * s;
        general = false;
    }
    // When both axes are already on target this block overrides the one above. For an exact hit
    // the step is 0.00001 or less against a distance of 0, so the point counts as reached.
    if (std::fabs(ty - y) < 0.00001) {
        dy = 0.00001;
        dx = Sign(tx - x) * s;
        general = false;
    }
    if (general) {
        // Splits the speed along the slope. From (0, 0) to (30, 40) at speed 5, k is 4/3 and a is
        // sqrt(25 / (25/9)) = 3, giving a step of (3, 4), which has length 5.
        const double k = std::fabs((ty - y) / (tx - x));
        const double a = std::sqrt(s * s / (k * k + 1));
        dx = Sign(tx - x) * a;
        dy = Sign(ty - y) * std::fabs(dx) * k;
    }
    dx *= steps;
    dy *= steps;
    // Compares squared lengths. A step that would meet or pass the point stops exactly on it, and
    // what is left of the step is not carried on to the next point.
    if (dx * dx + dy * dy < (x - tx) * (x - tx) + (y - ty) * (y - ty)) {
        m_pos[0] = x + dx;
        m_pos[1] = y + dy;
        return kClipMoved;
    }
    m_pos[0] = tx;
    m_pos[1] = ty;
    m_path.erase(m_path.begin());
    if (reached)
        *reached = target;
    return m_path.empty() ? kClipReachedPathEnd : kClipReachedWaypoint;
}

// Runs at most one frame action per call: with a delay of 100, an elapsed time of 250 runs one and
// the other 150 ms are dropped.
void OClip::Update(int elapsed_ms)
{
    // The countdown stops at 0 and does not call OnExpire; the expire action does that.
    if (m_life > 0) {
        m_life -= elapsed_ms;
        if (m_life < 0)
            m_life = 0;
    }
    // Only the current group gets the time, so the others stand still.
    if (m_frames.empty()) {
        if (m_cGroup >= 0 && m_cGroup < static_cast<int>(m_groups.size()))
            m_groups[static_cast<size_t>(m_cGroup)]->Update(elapsed_ms);
        return;
    }
    m_frame_time += elapsed_ms;
    if (m_frame_time < m_frame_delay)
        return;
    if (m_cFrame < 0 || m_cFrame >= static_cast<int>(m_frames.size()))
        m_cFrame = 0;
    // The stop flag of a group lives in its parent, shared by all groups.
    if (m_parent)
        m_Stop = m_parent->m_Stop;
    // The flag is fetched before and written back after, so a stop action in one group also holds
    // when another becomes current.
    RunAction(m_frames[static_cast<size_t>(m_cFrame)]);
    if (m_parent)
        m_parent->m_Stop = m_Stop;
    m_frame_time = 0;
}

// Runs the action of the frame whose time is up. Events and expiry are reported to the parent if
// there is one, so a derived class need only handle them on the outer clip.
void OClip::RunAction(OBitmap* frame)
{
    OClip* owner = m_parent ? m_parent : this;
    const int p1 = frame->m_action_param1;
    const int p2 = frame->m_action_param2;
    switch (frame->m_action) {
    case kClipActionEvent: owner->OnFrameEvent(p1, p2); [[fallthrough]];
    case kClipActionNext:
        // Goes on to the next frame and from the last back to 0. m_Stop blocks just the change:
        // Update still runs the action after each delay, so an event frame on a stopped clip keeps
        // reporting its event.
        if (!m_Stop && m_frames.size() >= 2)
            SetFrame(m_cFrame + 1 < static_cast<int>(m_frames.size()) ? m_cFrame + 1 : 0, -1);
        break;
    case kClipActionStop: m_Stop = true; break;
    case kClipActionExpire:
        // Set before the call, so OnExpire already sees a life of 0.
        owner->m_life = 0;
        owner->OnExpire();
        break;
    case kClipActionGoTo:
        if (m_Stop)
            break;
        // p1 is the frame and p2 the group; -1 stays within this group.
        if (!m_parent || p2 == -1)
            SetFrame(p1, -1);
        else
            m_parent->SetFrame(p1, p2);
        break;
    case kClipActionGoToStop:
        // Not blocked by m_Stop, unlike the plain jump. Here 1000 is the value that stays within
        // this group, while -1 goes to the parent, which keeps its current group.
        if (!m_parent || p2 == 1000)
            SetFrame(p1, -1);
        else
            m_parent->SetFrame(p1, p2);
        m_Stop = true;
        break;
    default: break;
    }
}

// The slot is missing after Clear, so it is made again here. The layer borrows the bitmap and does
// not own it.
void OClip::SetLayer0(OBitmap* frame)
{
    if (m_layers.empty())
        m_layers.push_back(nullptr);
    m_layers[0] = frame;
}

OBitmap* OClip::CurrentFrame() const
{
    return m_layers.empty() ? nullptr : m_layers[0];
}

// Builds a clip of square frames from `from` to `to` pixels out of frame 0, drawn over black, and
// frame 1, the same over white. The caller owns the result. It is null with fewer than two frames
// or a step below 1, and has fewer frames, perhaps none, when a size fails. The fill colours of
// the two source frames stay changed.
OClip* OClip::CreateScaledSequence(int from, int to, int step)
{
    if (m_frames.size() < 2 || step <= 0)
        return nullptr;
    OBitmap* over_black = m_frames[0];
    OBitmap* over_white = m_frames[1];
    over_black->m_fill_color = 0;
    over_white->m_fill_color = 0xFFFFFF;
    OClip* out = new OClip(nullptr);
    for (int s = from; s <= to; s += step) {
        // Smaller sizes still give a frame, at 8 pixels: from 2 in steps of 2, the sizes 2, 4, 6
        // and 8 all become 8.
        const int n = s < 8 ? 8 : s;
        OBitmap* b = ResizeBitmap(over_black, n, n, nullptr);
        OBitmap* w = ResizeBitmap(over_white, n, n, nullptr);
        if (b && w && n % 2 == 1) {
            // An odd size is smoothed on a one-pixel border of the background colour. The
            // black canvas is filled black: a white border would smear an opaque light ring
            // into the over-black image.
            OBitmap canvas(n + 2, n + 2, nullptr);
            canvas.m_fill_color = 0;
            canvas.Fill(nullptr);
            canvas.Draw(b, 1, 1, nullptr);
            b->Smooth(&canvas);
            OBitmap canvas_white(n + 2, n + 2, nullptr);
            // A new bitmap is white already, so this canvas needs no Fill.
            canvas_white.m_fill_color = 0xFFFFFF;
            canvas_white.Draw(w, 1, 1, nullptr);
            w->Smooth(&canvas_white);
        }
        // BuildAlphaMask leaves `w` with the caller, so it is deleted here on failure and below on
        // success. The frames made so far are kept.
        if (!b || !w || !b->BuildAlphaMask(w)) {
            delete b;
            delete w;
            break;
        }
        // Centres the frame in a square of `to` pixels. The width is asked of the bitmap because
        // smoothing enlarges it: size 9 gets a canvas of 11 and comes out as 12, so with `to` 20
        // the offset is 4.
        b->m_offset_x = b->GetWidth() < to ? (to - b->GetWidth()) / 2 : 0;
        b->m_offset_y = b->GetHeight() < to ? (to - b->GetHeight()) / 2 : 0;
        out->AddFrame(b);
        delete w;
        if (s > to - step)
            break;  // s + step would overflow or pass the end
    }
    return out;
}

// Empty hooks for derived classes. Move does not call OnWaypoint or OnPathEnd; it reports arrival
// through its result and *reached.
void OClip::OnWaypoint(PointSpeed) {}
void OClip::OnPathEnd(PointSpeed) {}
void OClip::OnFrameEvent(int, int) {}
void OClip::OnExpire() {}
void OClip::OnFrameChanged() {}
