#pragma once
// The pictures and sounds the screens share, loaded once for the whole run: the eight button
// clips, the three dialog frames, the two bubble-letter fonts with the letter-bubble clip, the
// six ball sprites, the click sound and the music playlist. A picture that cannot be loaded
// is fatal: a message box, then the program ends with exit code 255.
#include <csignal>
#include <string>
#include <vector>

class OClip;
class OClipButton;
class OWindow;

constexpr int kBubbleFontGlyphs = 44;
constexpr int kBallColors = 6;
constexpr int kFatalExitCode = 255;
// The click sound's id in g_sound.
constexpr int kClickSound = 0;

extern std::vector<OClipButton*> g_button_clips;  // owned
extern bool g_buttons_loaded;
extern std::vector<OClip*> g_dialog_frames;  // owned
extern OClip* g_bubble_fonts[2][kBubbleFontGlyphs];
extern OClip* g_letter_bubble_clip;
// The second bubble font's file as one clip, sharing the glyphs' pixels: the score counters'
// digits, so that no counter loads a copy of its own.
extern OClip* g_score_digits;
// Handed to the game store, which deletes them.
extern OClip* g_ball_sprites[kBallColors];
// The side panel's two web links.
extern std::string g_panel_link_url;
extern std::string g_at_button_url;

// Set once a fatal message is on its way: a quit signal while its box is up ends the program
// with the fatal exit code.
extern volatile std::sig_atomic_t g_fatal_error_shown;

// Ends the program after a fatal start-up failure. Tests install one that returns; the loader
// then returns false.
extern void (*g_fatal_exit)(int code);
// The message box (its text also goes to standard error), then g_fatal_exit(255).
void FatalError(const char* format, ...) __attribute__((format(printf, 1, 2)));
// The same for a file of the data set that could not be used: the message is before, the
// file's path, what is wrong with it ("not found", "is damaged", "cannot be read (...)"), then
// after. Without a fault given, the file is looked at again to tell which.
void FatalFileError(const char* before, const std::string& path, const char* after);
void FatalFileError(const char* before, const std::string& path, const std::string& fault, const char* after);
// Fatal messages of the start-up's pictures.
constexpr const char* kFileErrorBefore = "Error: file ";
constexpr const char* kFileErrorAfter = "!";
constexpr const char* kReinstallAfter = "! Please reinstall.";
constexpr const char* kDamaged = "is damaged";

// The web addresses; the sound and music objects are the engine's own static objects.
void InitScreenGlobals();
void FreeScreenGlobals();

bool LoadButtonClips();
void FreeButtonClips();
bool LoadDialogFrames();
void FreeDialogFrames();
// Once checked, the dialog frames let go of their pixels: each is read again when a screen
// first shows it, and kept from then on.
void ReleaseDialogFramePixels();
// The dialog frame with its pixels (none when it can no longer be read); null for no such frame.
const OClip* DialogFrame(int index);
bool LoadBubbleFonts();
void FreeBubbleFonts();
bool LoadBallSprites();
// Only for a run that never gave the sprites to a game store (tests, a failed start).
void FreeBallSprites();
// Switches g_sound to mixing when it can and loads the click sound; a missing sound is silent.
void LoadUiSounds(OWindow* window);
// The playlist from the data set's music folder ("*.mid" in any case, sorted by name); a random
// track starts when music is enabled.
void BuildMusicPlaylist();
