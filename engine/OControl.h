#pragma once

// A window-level command control matched by its 16-bit id (OWindow::OnCommand).
class OControl {
public:
    virtual ~OControl() = default;
    int m_id = 0;
};
