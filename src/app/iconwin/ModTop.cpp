/*
 * Sets or clears a form's stay-on-top state and then shows it, even if it was hidden before.
 */
#include "app/iconwin/ModTop.h"

#include "platform/Form.h"
#include "platform/WindowSystem.h"

namespace yurane {

int32_t Set_TopMost(platform::Form& form, int16_t mode) {
    if (mode != 0 && mode != 1) {
        return 0;
    }
    platform::SetStaysOnTop(&form, mode == 1);
    form.show();
    return 1;
}

} // namespace yurane
