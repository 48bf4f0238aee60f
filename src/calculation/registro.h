#pragma once
// Registers the calculation forms with the menu.
void RegistraFormsCalculo();
