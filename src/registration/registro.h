#pragma once
// Registers every registration screen with the menu. A member that is only data is one more
// description in DescricoesMembros() (membros.cpp), which RegistraFormsCadastro() hands to
// RegistraCadastro() (the descriptions live for the program); a member with behaviours of its
// own adds
//     RegistraForm("TfoCadFuncionarios", [] { return CriaCadastro<TfoCadFuncionarios>(); });
void RegistraFormsCadastro();
