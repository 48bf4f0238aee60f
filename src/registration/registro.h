#pragma once
// Registers every registration screen with the menu. A member that is only data adds
//     RegistraCadastro(DescricaoBancos());
// where DescricaoBancos() returns a function-local static description (it must live for the
// program); a member with behaviours of its own adds
//     RegistraForm("TfoCadFuncionarios", [] { return CriaCadastro<TfoCadFuncionarios>(); });
void RegistraFormsCadastro();
