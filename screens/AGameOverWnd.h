#pragma once
// The screen after a lost game: the final score and, when it enters the top-10 table of the
// game's difficulty and kind, a name edit. "Continue" (Enter) then adds the record and opens the
// top-10 screen; Esc leaves without a record. Either way the game screen starts a new game.
#include "screens/AFramedWnd.h"

#include <string>

class AClipNum;
class AGameWnd;
class OClipEdit;

class AGameOverWnd : public AFramedWnd {
public:
    // The longest name the edit takes, and the part of it a record keeps.
    static constexpr int kNameEditLength = 50;
    static constexpr size_t kRecordNameLength = 25;

    using AFramedWnd::AFramedWnd;
    ~AGameOverWnd() override;

    bool Build() override;
    void Show(OEngine** current_slot) override;
    void OnOk() override;
    void OnCancel() override;

    CLabel* m_score_label = nullptr;
    AClipNum* m_score_counter = nullptr;  // owned
    OClipEdit* m_name_edit = nullptr;     // present only while a record is entered
    CLabel* m_name_label = nullptr;

private:
    AGameWnd* Game() const;
    void RebuildCounter(int score, int x, int y);
    void AddNameEdit(AGameWnd& game);
    void RemoveNameEdit();
};

// The name a record keeps from what was typed: characters 32 to 126 only (never a tab or line
// end), at most the edit's length, then its first 25 characters without the leading blanks;
// "Anonymous" when nothing is left.
std::string RecordName(const std::string& typed);
// The record line of a game's score: date, name, table id and the score right-aligned in
// seven places ("%7d", not cut), tab-separated.
std::string RecordLine(int day, int month, int years_since_1900, const std::string& name, int table, int score);
