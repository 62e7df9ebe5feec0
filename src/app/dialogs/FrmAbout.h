#pragma once

#include "platform/Controls.h"
#include "platform/Form.h"

#include <QPushButton>

namespace yurane {

// The about box: the program's icon, title and version, and the maker's lines.
class FrmAboutForm : public platform::Form {
    Q_OBJECT
public:
    FrmAboutForm();

    QPushButton* CmdOk;
    platform::Label* LblVerInfo;
    platform::Image* Image1;

    void Form_Load() override;
    void cmdOK_Click();
};

inline platform::FormRef<FrmAboutForm> FrmAbout;

} // namespace yurane
