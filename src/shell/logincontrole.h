#pragma once
// The rules of the login form, without widgets: the view passes each user action in and
// shows what the controller holds afterwards (lists, choices, visibility, focus). Messages
// go through plat::messages(). The chosen user, company and branch are held by their keys,
// so they are found again after re-pointing the alias closed every table.
#include "data/db.h"
#include "shell/empresasliberadas.h"

#include <QString>
#include <optional>
#include <utility>
#include <vector>

// Caption of the program's forms after a login.
QString MontaCaptionSessao(const QString& versao, const QString& nomeUsuario, const QString& usuarioWindows,
                           const QString& ip);
// "LoginFolha.ini" beside the executable.
QString ArquivoUltimoLogin();
// "Limpar Usuario do Ultimo Login": blanks the three keys (the file is created when missing).
void LimpaUltimoLogin();

// The version of the installation ("versao.ini" [Folha] Versao; "1.0" without one): the login
// form and the main window show the same.
QString VersaoInstalada();

class LoginControle {
public:
    struct Usuario { QString codigo, nome; };
    using Empresa = EmpresaLista;
    struct Filial { QString codigo, nome; };
    enum class Foco { Nenhum, CbxUsuario, ESenha, CbxBase, CbxFilial, BotaoConfirma };

    LoginControle();
    ~LoginControle();

    // FormCreate: version text, users table on BaseLogin, user companies pointed there.
    void FormCreate();
    // FormShow: hides the company choice, reads the last login, preselects its user.
    void FormShow();
    // Focus enters the user list or the password, the password changed, a key in it.
    void OcultarEmpresa();
    // CbxUsuarioClick: the user picked by Codigo; the password gets the focus.
    void UsuarioEscolhido(const QString& codigo);
    // Enter in the user list.
    void EnterUsuario();
    // Enter in the password: checks it and lists the user's companies. The text is only
    // compared, never kept.
    void EnterSenha(const QString& senha);
    // CbxBaseClick: the company picked by Codigo.
    void EmpresaEscolhida(int codigo);
    // Enter in the company list.
    void EnterEmpresa();
    // CbxFilialClick: the branch picked by CODIGO.
    void FilialEscolhida(const QString& codigo);
    // Enter in the branch list.
    void EnterFilial();
    // BotaoConfirmaClick: validates everything first and replaces the login state only when
    // every check passed. True when the login is done and the form closes.
    bool Confirma(const QString& senha);
    // The form closes without a confirmation: after an earlier login the alias, the company
    // folders and the branch data module go back to the login state's company and branch.
    void Abandona();
    // Points the alias "Folha" at the data folder of the company picked.
    void SetaDiretorio();

    // What the view shows.
    QString textoVersao() const { return m_textoVersao; }
    const std::vector<Usuario>& usuarios() const { return m_usuarios; }
    QString usuarioAtual() const { return m_usuario; }
    bool empresaVisivel() const { return m_empresaVisivel; }
    const std::vector<Empresa>& empresas() const { return m_empresas; }
    std::optional<int> empresaAtual() const { return m_empresa; }
    QString pastaEmpresa() const { return m_lbase; }
    bool filialVisivel() const { return m_filialVisivel; }
    const std::vector<Filial>& filiais() const { return m_filiais; }
    QString filialAtual() const { return m_filial; }
    bool confirmaHabilitado() const { return m_confirma; }
    // Where the last action sends the focus; tomaFoco() hands it to the view once.
    Foco foco() const { return m_foco; }
    Foco tomaFoco() { return std::exchange(m_foco, Foco::Nenhum); }
    bool confirmado() const { return m_confirmado; }

private:
    const Usuario* usuarioEscolhido() const;
    const Empresa* empresaEscolhida() const;
    void listaUsuarios();
    void listaEmpresas(const QString& nivel);
    // The company-picked step; false when its branch table could not be read (the error is
    // shown when mostraErro says so).
    bool escolheEmpresa(int codigo, bool mostraErro);
    bool abreFiliais(bool mostraErro);

    plat::Table m_tUsuarios;
    plat::Table m_tFilial;

    // Remembered from "LoginFolha.ini"; forgotten when it cannot be preselected.
    QString m_ultEmpresa, m_ultFilial, m_ultUsuario;

    QString m_textoVersao;
    std::vector<Usuario> m_usuarios;
    QString m_usuario;
    std::vector<Empresa> m_empresas;
    std::optional<int> m_empresa;
    std::vector<Filial> m_filiais;
    QString m_filial;
    QString m_lbase;
    bool m_empresaVisivel = false;
    bool m_filialVisivel = false;
    bool m_confirma = false;
    bool m_confirmado = false;
    Foco m_foco = Foco::Nenhum;

    // What the login state described when the form was created, for an abandoned login.
    QString m_aliasAntes, m_diretorioAntes, m_baseDadosAntes;
    bool m_aliasTrocado = false;
};
