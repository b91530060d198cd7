// The window menu: the open MDI windows of the main form listed under a form's
// window menu item each time it opens, the active one checked.
#pragma once

namespace qvn {

class TComponent;

// Sender is the window menu item: its sub-items but the first are freed and,
// when the main form has MDI children, a separator and one entry per child
// (in the main form's order) follow.
void OnClickWindowMenu(TComponent *Sender);
// Shows the first MDI child whose caption is the entry's without "&".
void OnClickWindowMenuSubItem(TComponent *Sender);

} // namespace qvn
