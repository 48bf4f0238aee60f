#pragma once
// The permission service: rights of the logged-in user's active groups in the
// logged-in branch, read once per login from the login folder.
#include <QString>

bool TemPermissao(const QString& baseLogin, const QString& codFilial, const QString& codUsuario,
                  const QString& permissao, const QString& nivelUsuario, bool mostraMensagem);
// The refusal box of a function the user may not use (descricao: its name for people).
void MostraAcessoNegado(const QString& codUsuario, const QString& descricao, const QString& permissao);
// Discards both caches; the next check loads the rights of the user and branch then logged in.
void DescartaCachePermissoes();
