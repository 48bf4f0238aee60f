#pragma once
// Registers every registration screen with the menu (one RegistraForm per member).
void RegistraFormsCadastro();
