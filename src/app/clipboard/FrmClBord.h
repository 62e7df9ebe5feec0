#pragma once

#include "platform/Form.h"
#include "platform/TextView.h"

#include <QAction>

namespace yurane {

// The viewer: the clipboard text as the program last read or wrote it, read-only.
class FrmClBordForm : public platform::Form {
    Q_OBJECT
public:
    FrmClBordForm();

    platform::TextView* TxtClBord;
    QAction* mnuFIle; // the menu bar entries
    QAction* mnuEnd;
    QAction* mnuView;
    QAction* mnuReflesh;

    void Form_Load() override;
    void Form_Paint() override;
    void Form_Resize() override;
    void Form_Unload() override;
    void mnuEnd_Click();
    void mnuReflesh_Click();
};

inline platform::FormRef<FrmClBordForm> FrmClBord;

} // namespace yurane
