#pragma once
// The ten best records of the top-10 table of the game screen's difficulty and game kind. From
// here the player clears that table (after a confirmation) or publishes its best record through
// the score service, when one is configured. "Play" (Enter) and Esc close it.
#include "screens/AFramedWnd.h"

#include <string>

class AGameWnd;

class ATop10Wnd : public AFramedWnd {
public:
    static constexpr int kRows = 10;

    using AFramedWnd::AFramedWnd;

    bool Build() override;
    void Show(OEngine** current_slot) override;
    void OnClick(void* source) override;
    void OnChildClosed(OEngine* child, int result) override;
    void OnOk() override;
    void OnCancel() override;

    // The rows from the score table, and "Clear" and "Publish" shown only when there is
    // something to clear or publish.
    void FillRows();
    // Every record of the shown table goes; placeholders take their rows and the options file is
    // written at once.
    void ClearTable();
    // Opens the score service's address for the shown table's best record, when there is a
    // service; the screen closes in any case.
    void Publish();

    CBubleButton* m_clear_button = nullptr;
    CBubleButton* m_publish_button = nullptr;
    CLabel* m_name_labels[kRows] = {};
    CLabel* m_score_labels[kRows] = {};
    CLabel* m_level_header = nullptr;
    CLabel* m_kind_header = nullptr;

private:
    AGameWnd* Game() const;
    std::string TableId() const;
    void AddPlaceholders(const char* date);
};
