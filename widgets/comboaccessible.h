// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace widgets {

// Qt names a drop-down list after its current item on Linux, so a screen
// reader would announce "MEMS" where the list is "Presets". Installed once,
// this gives every list that is not editable its accessible name as its
// name and its current item as its value, as on the other platforms.
void installComboBoxAccessibility();

} // namespace widgets
