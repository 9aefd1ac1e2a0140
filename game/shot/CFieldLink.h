#pragma once
// What the shot, burst and fall controls, row insertion and the joker need from the playing
// field. The playing field implements it; they hold it as m_field and never see the field's
// own class.

class CBall;

class CFieldLink {
public:
    virtual ~CFieldLink() = default;
    // A new ball of the code (kind * 100 + colour) with its clip on the screen.
    virtual CBall* CreateBallByCode(int code) = 0;
    // The same for a ball about to load its saved keys: no random draw for a face.
    virtual CBall* CreateBallForLoad(int code) { return CreateBallByCode(code); }
    // Colour census after a burst; true while the grid holds a ball of a colour in play.
    virtual bool UpdateColours() = 0;
    // A ball waits on the launcher.
    virtual bool HasMasterBall() const = 0;
    // Row insertion is pushing rows in.
    virtual bool IsAddingRows() const = 0;
    // Colours flagged as in play.
    virtual int CountColours() const = 0;
    // A new ball of the colour for a row pushed in from the top, its clip on the screen.
    virtual CBall* CreateRowBall(int colour) = 0;
    // The joker's effect: the ball (its clip on the screen) replaces the next ball.
    virtual void ReplaceNextBall(CBall* ball) = 0;
};
