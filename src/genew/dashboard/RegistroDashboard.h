// Joins the dashboard, the web browser and the web CRM windows to the
// program at start-up, and the main window's dashboard opening to its hook.
#pragma once

namespace qvn {

void RegistrarDashboard();

} // namespace qvn
