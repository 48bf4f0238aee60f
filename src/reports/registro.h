#pragma once
// The report and document forms of this library, registered with the main menu.
// Called once from main().
void RegistraFormsRelatorios();
