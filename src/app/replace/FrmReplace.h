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
    // What Get_ClipInfo brings up to date: the controls alone, or the clipboard text as well.
    static constexpr uint8_t ControlsOnly = 0;
    static constexpr uint8_t RereadClipboard = 1;
    void Get_ClipInfo(uint8_t mode);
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
