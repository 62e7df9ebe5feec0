#pragma once

#include "core/Placement.h"
#include "platform/Controls.h"
#include "platform/Form.h"

#include <QAction>
#include <QComboBox>
#include <QMenu>

#include <cstdint>

namespace yurane {

// The floating icon window: the program's main window and its pop-up menu.
class FrmMainForm : public platform::Form {
    Q_OBJECT
public:
    FrmMainForm();

    platform::Image* ImgForm;
    QComboBox* CboSource; // search history while the replace dialog is not loaded
    QComboBox* CboReplace;
    QMenu* mnuMain;
    QAction* mnuReplace;
    QAction* mnuUndo;
    QAction* mnuReflesh;
    QAction* mnuClShow;
    QAction* mnuClHide;
    QAction* mnuOpt;
    QAction* mnuTop;
    QAction* mnuAbout;
    QAction* mnuEnd;

    void ChangeClipBoard();
    void mnuUndo_Click();

    void Form_Load() override;
    void Form_Unload() override;
    void Form_KeyDown(int keyCode, int shift) override;
    void ImgForm_DblClick();
    void ImgForm_MouseDown(int button);
    void mnuClShow_Click();
    void mnuClHide_Click();
    void mnuReplace_Click();
    void mnuOpt_Click();
    void mnuReflesh_Click();
    void mnuTop_Click();
    void mnuAbout_Click();
    void mnuEnd_Click();

private:
    WorkArea Get_WorkArea() const;
    void Move_InWorkArea(int32_t left, int32_t top);
    // At the pointer, or, from the keyboard, at the icon.
    enum class MenuAt { Pointer, Icon };
    void Show_Menu(MenuAt at = MenuAt::Pointer);
    void Retry_FailedRead();
    void Check_TopMostSupport();
    void buildMenu();

    int16_t mGrabX = 0;
    int16_t mGrabY = 0;
    int32_t mNewLeft = 0;
    int32_t mNewTop = 0;
};

inline platform::FormRef<FrmMainForm> FrmMain;

} // namespace yurane
