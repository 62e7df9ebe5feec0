#pragma once

#include "platform/Form.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>

#include <cstdint>

namespace yurane {

// The replace dialog: the two strings with their history, and the commands.
class FrmReplaceForm : public platform::Form {
    Q_OBJECT
public:
    FrmReplaceForm();

    QLabel* LblSource;
    QComboBox* CboSource;
    QLabel* Label1;
    QComboBox* CboReplace;
    QPushButton* CmdShow;
    QPushButton* CmdHide;
    QPushButton* CmdReflesh;
    QPushButton* CmdReplace;
    QPushButton* CmdUndo;
    QPushButton* CmdCan;

    void CmdShow_Click();
    // Mode 1 also re-reads the clipboard text; any other mode only sets the controls.
    void Get_ClipInfo(const uint8_t& mode);
    void Get_history();
    void Set_history();

    void Form_Load() override;
    void Form_Paint() override;
    void Form_Terminate() override;
    void Form_Unload() override;
    void CmdCan_Click();
    void CmdHide_Click();
    void CmdReplace_Click();
    void CmdUndo_Click();
    void CmdReflesh_Click();

private:
    QPushButton* addButton(const QString& caption, const QString& toolTip, float left, float width,
                           void (FrmReplaceForm::*click)());
};

inline platform::FormRef<FrmReplaceForm> FrmReplace;

} // namespace yurane
