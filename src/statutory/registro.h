#pragma once
// The statutory-file forms of this library, registered with the main menu. Called once from
// main().
void RegistraFormsEstatutarios();
