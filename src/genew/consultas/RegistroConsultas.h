// Joins the SQL query tool to the program at start-up: the form class
// "fGENECSQL" for the launcher and the menu item "Consultas S&QL".
#pragma once

namespace qvn {

void RegistrarConsultasSQL();

} // namespace qvn
