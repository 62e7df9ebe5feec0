#pragma once

#include "platform/Controls.h"
#include "platform/Form.h"

#include <QFrame>
#include <QGroupBox>
#include <QPushButton>

#include <array>

namespace yurane {

// The options dialog: clipboard watching on or off.
class FrmOptForm : public platform::Form {
    Q_OBJECT
public:
    FrmOptForm();

    platform::Label* Label1;
    QGroupBox* FraClipCheck;
    std::array<platform::OptionButton*, 2> OptClCheck; // index = the stored value: 0 off, 1 on
    platform::Label* Label2;
    QFrame* PicOpt;
    QPushButton* CmdOk;
    QPushButton* CmdCan;

    void Form_Load() override;
    void cmdOK_Click();
    void CmdCan_Click();
};

inline platform::FormRef<FrmOptForm> FrmOpt;

} // namespace yurane
