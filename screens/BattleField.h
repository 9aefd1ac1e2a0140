#pragma once
// The game screen: the shell plus the game. It loads the game's resources, runs one level
// controller at a time (strategy, arcade or the demo), hands it the ticks, clicks and mouse
// moves, starts the next level, the next demo game or the game-over screen when a level ends,
// and keeps a running game in the options file and around the demo.
#include "game/store/CSrcStorage.h"
#include "screens/AGameWnd.h"

#include <string>

class CGame;
class CSoundStorage;
class OClip;
class OConfig;

class BattleField : public AGameWnd {
public:
    BattleField(OWindow* window, int x, int y, int width, int height);
    ~BattleField() override;

    // Kinds of the game in m_game.
    enum RunningKind { kStrategy = 0, kArcade = 1, kDemo = 2 };

    void LoadGameResources() override;
    // Replaces the game by a new level controller of the running kind; a cleared level's
    // successor keeps score and level.
    void StartGame();
    void NewGame() override;
    bool SaveOptions() override;
    void LoadOptions(bool at_construction) override;
    void StartDemo(bool backup) override;
    void StopDemo(bool restore) override;
    void ApplyOptions() override;
    void Pause() override;
    void Resume() override;

    void Tick(int elapsed_ms) override;
    // While screens above hide the game, its background picture (1.4 MB) is let go; it is
    // decoded again, about 3 ms, before the game next draws. The animations read since
    // start-up go too, to be read again when next played.
    void OnHidden() override;
    void BeforeDrawing() override;
    OClipControl* OnMouseMove(int x, int y) override;
    OClipControl* OnLButtonDown(int x, int y) override;
    OClipControl* OnLButtonUp(int x, int y) override;
    int OnKeyDown(int key, int modifiers) override;
    void OnClick(void* source) override;
    void OnChildClosed(OEngine* child, int result) override;

    // A clip of one group per colour, each group the colour's picture at the sizes 14 to 46;
    // pattern holds one "%i" for the colour. None when a file does not load.
    OClip* BuildColourClip(const char* pattern);
    // The store's speed factor from the speed option.
    void UpdateSpeedFactor();
    // The game a save would keep: none for a lost game.
    bool HasGameToSave() const;

    OClip* m_background_clip = nullptr;
    bool m_background_let_go = false;
    OClip* m_next_indicator = nullptr;
    CGame* m_game = nullptr;  // owned
    CSrcStorage m_params;
    CSoundStorage* m_game_sounds = nullptr;  // owned
    OConfig* m_snapshot = nullptr;           // owned
    int m_running_kind = kStrategy;

private:
    // Loads a clip file of the data set into a new clip; none (and *ok false) when it fails.
    OClip* LoadClip(const std::string& relative, bool* ok);
    // A scaled single clip: the sizes 14 to 46 of one picture, showing the largest.
    OClip* LoadScaledClip(const std::string& relative, bool* ok);
    const char* DifficultyPrefix() const;
    // Keeps the first game picture that could not be used for the fatal message; an empty fault
    // is looked up on the file.
    void NoteFailedPicture(const std::string& relative, const std::string& fault);

    // The first game picture that failed, and what is wrong with it.
    std::string m_failed_picture;
    std::string m_failed_picture_fault;
    // The game in m_game is lost and the game-over screen was raised for it.
    bool m_game_over_raised = false;
};
