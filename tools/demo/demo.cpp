#include "demo.h"

#include "platform/db.h"
#include "platform/ini.h"
#include "platform/winpath.h"
#include "schema/criacao.h"
#include "schema/tabelas.h"
#include "shell/configsistema.h"

#include <QDate>
#include <QRandomGenerator>
#include <stdexcept>

namespace demo {

using plat::FieldValues;

QString pastaLogin() { return plat::installDir() + QStringLiteral("LoginFolha\\"); }
QString pastaTovian() { return plat::installDir() + QStringLiteral("Dados\\"); }
QString pastaEmpresa(int n) { return QStringLiteral("E:\\FOLHA\\EMPRESA%1\\").arg(n); }

namespace {

const QString kSup = QStringLiteral("000001");
const QString kUsuario = QStringLiteral("000002");

QString geraSenha()
{
    // Eight characters, the size of the users table's password field.
    static const char alfabeto[] = "abcdefghjkmnpqrstuvwxyz23456789";
    QString s;
    for (int i = 0; i < 8; ++i)
        s.append(QLatin1Char(alfabeto[QRandomGenerator::system()->bounded(int(sizeof(alfabeto) - 1))]));
    return s;
}

// Writes the row found by its key fields (edits it, or appends it), so that running the
// builder again changes nothing.
void gravaLinha(const QString& pasta, const QString& tabela, const FieldValues& chave, const FieldValues& valores)
{
    plat::Table t(pasta, tabela + QStringLiteral(".db"));
    t.open();
    const bool existe = t.locate(chave);
    if (existe) t.edit();
    else t.append();
    for (const auto& [campo, valor] : chave) t.fieldByName(campo).setValue(valor);
    for (const auto& [campo, valor] : valores) t.fieldByName(campo).setValue(valor);
    t.post();
    t.close();
}

QString valorAtual(const QString& pasta, const QString& tabela, const FieldValues& chave, const QString& campo)
{
    plat::Table t(pasta, tabela + QStringLiteral(".db"));
    t.open();
    const QString v = t.locate(chave) ? t.fieldByName(campo).asString() : QString();
    t.close();
    return v;
}

void escreveIni()
{
    const QString inst = plat::installDir();
    plat::forceDirectories(inst);
    plat::IniFile(inst + QStringLiteral("versao.ini")).writeString(QStringLiteral("Folha"), QStringLiteral("Versao"), QStringLiteral("1.0"));
    const QString tmpImp = inst + QStringLiteral("TmpImp\\");
    plat::forceDirectories(tmpImp);
    plat::IniFile(inst + QStringLiteral("ConfigTovian.ini")).writeString(QStringLiteral("DirImpTmp"), QStringLiteral("Dir"), tmpImp);
    plat::IniFile param(ArquivoParamFolha());
    param.setDeferred(true);
    param.writeString(QStringLiteral("Tovian"), QStringLiteral("UrlAjuda"), QStringLiteral("https://www.tovian.example"));
    param.writeString(QStringLiteral("Tovian"), QStringLiteral("Site"), QStringLiteral("www.tovian.example"));
    param.writeString(QStringLiteral("Tovian"), QStringLiteral("Email"), QStringLiteral("suporte@tovian.example"));
    param.flush();
    plat::forceDirectories(plat::programDir());
    plat::IniFile aliases(plat::Aliases::iniPath());
    aliases.setDeferred(true);
    aliases.writeString(QStringLiteral("Aliases"), QStringLiteral("Folha"), pastaEmpresa(1));
    aliases.writeString(QStringLiteral("Aliases"), QStringLiteral("Tovian"), pastaTovian());
    aliases.flush();
}

struct Permissao { const char* nome; const char* descricao; };
const Permissao kPermissoes[] = {
    {"Fol-AcessoCadCargos", "Acesso ao cadastro de cargos"},
    {"Fol-IncCadCargos", "Incluir cargos"},
    {"Fol-AltCadCargos", "Alterar cargos"},
    {"Fol-ImprimirCadCargos", "Imprimir cargos"},
    {"Fol-AcessoCadCentroCusto", "Acesso ao cadastro de centros de custo"},
    {"Fol-AcessoCadFuncionarios", "Acesso ao cadastro de funcionários"},
    {"Fol-ImprimirCadFuncionarios", "Imprimir funcionários"},
    {"Fol-AcessoCadOcorrenc", "Acesso às ocorrências"},
    {"Fol-IncCadOcorrenc", "Incluir ocorrências"},
    {"Fol-AltCadOcorrenc", "Alterar ocorrências"},
    {"Fol-ImprimirCadOcorrenc", "Imprimir ocorrências"},
    {"Fol-AcessoCadBco", "Acesso ao cadastro de bancos"},
    {"Fol-AcessoCalcFolha", "Cálculo da folha"},
    {"Fol-ExcluirCadCargos", "Excluir cargos"},
};
// The second user's group holds all but the last.
constexpr int kPermissoesDoGrupo = int(std::size(kPermissoes)) - 1;

void criaLogin(const Opcoes& op, Resultado& r)
{
    const QString pasta = pastaLogin();
    plat::forceDirectories(pasta);
    schema::criaTabelas(pasta, schema::tabelasLogin());

    auto senha = [&](const QString& codigo, const QString& dada, QString& gerada) {
        if (!dada.isEmpty()) return dada;
        const QString atual = valorAtual(pasta, QStringLiteral("Usuarios"), {{QStringLiteral("Codigo"), codigo}}, QStringLiteral("Senha"));
        if (!atual.isEmpty()) return atual;
        gerada = geraSenha();
        return gerada;
    };
    r.usuarioSup = QStringLiteral("ADMINISTRADOR");
    r.usuario = QStringLiteral("ANA");
    const QString s1 = senha(kSup, op.senhaSup, r.senhaSupGerada);
    const QString s2 = senha(kUsuario, op.senhaUsuario, r.senhaUsuarioGerada);
    gravaLinha(pasta, QStringLiteral("Usuarios"), {{QStringLiteral("Codigo"), kSup}},
               {{QStringLiteral("Nome"), r.usuarioSup}, {QStringLiteral("Senha"), s1}, {QStringLiteral("Nivel"), QStringLiteral("SUP")},
                {QStringLiteral("Loja"), 1}, {QStringLiteral("Ativo"), QStringLiteral("S")}});
    gravaLinha(pasta, QStringLiteral("Usuarios"), {{QStringLiteral("Codigo"), kUsuario}},
               {{QStringLiteral("Nome"), r.usuario}, {QStringLiteral("Senha"), s2}, {QStringLiteral("Nivel"), QStringLiteral("OPE")},
                {QStringLiteral("Loja"), 1}, {QStringLiteral("Ativo"), QStringLiteral("S")}});
    gravaLinha(pasta, QStringLiteral("UsuariosPorEmpresa"), {{QStringLiteral("Usuario"), kUsuario}, {QStringLiteral("Empresa"), 1}}, {});
    gravaLinha(pasta, QStringLiteral("GruposUsuarios"), {{QStringLiteral("CodigoGrupo"), 1}},
               {{QStringLiteral("DescGrupo"), QStringLiteral("OPERADORES")}, {QStringLiteral("Ativo"), QStringLiteral("S")}});
    gravaLinha(pasta, QStringLiteral("GruposUsuarios"), {{QStringLiteral("CodigoGrupo"), 2}},
               {{QStringLiteral("DescGrupo"), QStringLiteral("DESATIVADO")}, {QStringLiteral("Ativo"), QStringLiteral("N")}});
    gravaLinha(pasta, QStringLiteral("GruposPorUsuario"),
               {{QStringLiteral("CodFilGrupo"), 1}, {QStringLiteral("CodGrupo"), 1}, {QStringLiteral("CodUsuario"), kUsuario}}, {});
    gravaLinha(pasta, QStringLiteral("GruposPorUsuario"),
               {{QStringLiteral("CodFilGrupo"), 1}, {QStringLiteral("CodGrupo"), 2}, {QStringLiteral("CodUsuario"), kUsuario}}, {});
    for (int i = 0; i < int(std::size(kPermissoes)); ++i) {
        const QString nome = QString::fromUtf8(kPermissoes[i].nome);
        const QString desc = QString::fromUtf8(kPermissoes[i].descricao);
        gravaLinha(pasta, QStringLiteral("permissoes"), {{QStringLiteral("NomePermissao"), nome}},
                   {{QStringLiteral("DescPermissao"), desc}});
        // The inactive group holds the one right the active group lacks: it must not count.
        const int grupo = i < kPermissoesDoGrupo ? 1 : 2;
        gravaLinha(pasta, QStringLiteral("PermissoesPorGrupo"),
                   {{QStringLiteral("CodGrupoUsuario"), grupo}, {QStringLiteral("Permissao"), i + 1}},
                   {{QStringLiteral("NomePermissao"), nome}, {QStringLiteral("DescPermissao"), desc}});
    }
}

void criaListaEmpresas()
{
    const QString inst = plat::installDir();
    schema::criaTabelas(inst, {schema::tabelaEmpresaFolha()});
    gravaLinha(inst, QStringLiteral("empresaFOLHA"), {{QStringLiteral("Codigo"), 1}},
               {{QStringLiteral("Nome"), QString::fromUtf8("EMPRESA DEMONSTRAÇÃO LTDA")},
                {QStringLiteral("Diretorio"), QStringLiteral("FOLHA\\EMPRESA1")}});
    gravaLinha(inst, QStringLiteral("empresaFOLHA"), {{QStringLiteral("Codigo"), 2}},
               {{QStringLiteral("Nome"), QStringLiteral("COMERCIO EXEMPLO LTDA")},
                {QStringLiteral("Diretorio"), QStringLiteral("FOLHA\\EMPRESA2")}});
}

void criaTabelasTaxas(const QString& p)
{
    struct Linha { const char* cod; double c1, c2, c3, c4; };
    // INSS brackets (rate in percent, ceiling in "013"), income tax brackets (rate as a
    // fraction and the amount deducted), family allowance and the dependant deduction.
    const Linha linhas[] = {
        {"001", 0, 2428.80, 0, 0},          {"002", 2428.81, 2826.65, 0.075, 182.16},
        {"003", 2826.66, 3751.05, 0.15, 394.16}, {"004", 3751.06, 4664.68, 0.225, 675.49},
        {"005", 4664.69, 999999999, 0.275, 908.73},
        {"010", 0, 1518.00, 7.5, 0},        {"011", 1518.01, 2793.88, 9, 0},
        {"012", 2793.89, 4190.83, 12, 0},   {"013", 4190.84, 8157.41, 14, 0},
        {"020", 1906.04, 1906.04, 65.00, 0}, {"021", 189.59, 0, 0, 0},
        {"31", 6, 14, 6, 0}, {"32", 15, 23, 12, 0}, {"33", 24, 32, 18, 0}, {"34", 33, 999, 30, 0},
    };
    for (const Linha& l : linhas)
        gravaLinha(p, QStringLiteral("TABELAS"), {{QStringLiteral("COD_TABELA"), QString::fromLatin1(l.cod)}},
                   {{QStringLiteral("COL1_TAB"), l.c1}, {QStringLiteral("COL2_TAB"), l.c2},
                    {QStringLiteral("COL3_TAB"), l.c3}, {QStringLiteral("COL4_TAB"), l.c4}});
}

void criaEmpresa(int n)
{
    const QString p = pastaEmpresa(n);
    plat::forceDirectories(p);
    schema::criaTabelas(p, schema::tabelasEmpresa());
    const QDate hoje = QDate::currentDate();
    gravaLinha(p, QStringLiteral("FILIAL"), {{QStringLiteral("CODIGO"), QStringLiteral("001")}},
               {{QStringLiteral("NOME"), n == 1 ? QString::fromUtf8("EMPRESA DEMONSTRAÇÃO LTDA")
                                                : QStringLiteral("COMERCIO EXEMPLO LTDA")},
                {QStringLiteral("FIL_CIDADE"), QString::fromUtf8("SÃO PAULO")},
                {QStringLiteral("FIL_ESTADO"), QStringLiteral("SP")},
                {QStringLiteral("CGC"), n == 1 ? QStringLiteral("12345678000195") : QStringLiteral("98765432000110")},
                {QStringLiteral("HORAS_MES"), 220.0}, {QStringLiteral("HORAS_DESC"), 30.0},
                {QStringLiteral("TETO_INSS"), 8157.41}, {QStringLiteral("FVALOR"), 0.01},
                {QStringLiteral("DATA_FOLHA"), QDate(hoje.year(), hoje.month(), 1)},
                {QStringLiteral("TIPO_FOL"), QStringLiteral("F")}});
    if (n == 1)
        gravaLinha(p, QStringLiteral("FILIAL"), {{QStringLiteral("CODIGO"), QStringLiteral("002")}},
                   {{QStringLiteral("NOME"), QString::fromUtf8("DEMONSTRAÇÃO - FILIAL CAMPINAS")},
                    {QStringLiteral("FIL_CIDADE"), QStringLiteral("CAMPINAS")},
                    {QStringLiteral("FIL_ESTADO"), QStringLiteral("SP")},
                    {QStringLiteral("DATA_FOLHA"), QDate(hoje.year(), hoje.month(), 1)},
                    {QStringLiteral("TIPO_FOL"), QStringLiteral("F")}});

    const std::pair<const char*, const char*> cargos[] = {
        {"001", "AUXILIAR ADMINISTRATIVO"}, {"002", "ANALISTA DE DEPARTAMENTO PESSOAL"}, {"003", "GERENTE"}};
    for (const auto& [c, nome] : cargos)
        gravaLinha(p, QStringLiteral("CARGOS"), {{QStringLiteral("COD_CARGOS"), QString::fromLatin1(c)}},
                   {{QStringLiteral("NOME_CARGO"), QString::fromUtf8(nome)}});
    const std::pair<const char*, const char*> centros[] = {{"01", "ADMINISTRAÇÃO"}, {"02", "PRODUÇÃO"}};
    for (const auto& [c, nome] : centros)
        gravaLinha(p, QStringLiteral("CENTCUST"), {{QStringLiteral("COD_CCUSTO"), QString::fromLatin1(c)}},
                   {{QStringLiteral("DESC_CUSTO"), QString::fromUtf8(nome)}});
    gravaLinha(p, QStringLiteral("SINDICAT"), {{QStringLiteral("COD_SIND"), QStringLiteral("001")}},
               {{QStringLiteral("NOME_SIND"), QString::fromUtf8("SINDICATO DOS EMPREGADOS NO COMÉRCIO")},
                {QStringLiteral("CNPJ"), QStringLiteral("11222333000181")}});
    criaTabelasTaxas(p);

    struct Func { const char* cod; const char* nome; double salario; int cargo; const char* cc; int dep; };
    const Func funcs[] = {
        {"000001", "JOÃO DA SILVA", 2500.00, 1, "01", 1},
        {"000002", "MARIA APARECIDA SOUZA", 4200.00, 2, "01", 2},
        {"000003", "JOSÉ CARLOS PEREIRA", 9800.00, 3, "01", 0},
        {"000004", "ANA PAULA D'ÁVILA", 1518.00, 1, "02", 0},
        {"000005", "PEDRO HENRIQUE LIMA", 3100.00, 1, "02", 1},
    };
    for (const Func& f : funcs)
        gravaLinha(p, QStringLiteral("CADFUN"), {{QStringLiteral("CODFUN"), QString::fromLatin1(f.cod)}},
                   {{QStringLiteral("NOME"), QString::fromUtf8(f.nome)},
                    {QStringLiteral("VLR_SALAR"), f.salario},
                    {QStringLiteral("CARGO"), f.cargo},
                    {QStringLiteral("CENTCUSTO"), QString::fromLatin1(f.cc)},
                    {QStringLiteral("DEPENDEN"), f.dep},
                    {QStringLiteral("DT_ADMIS"), QDate(2020, 2, 3)},
                    {QStringLiteral("HR_SEMAN"), 44}});
}

// The GRRF of the demo month: the responsible party, the roles it reads with their items, and
// one employee dismissed without cause ("I1", worked notice) with his payroll rows.
void criaDemissaoGrrf(const QString& p, const QDate& mes)
{
    gravaLinha(p, QStringLiteral("RESPONSA"), {{QStringLiteral("COD_RES"), QStringLiteral("999")}},
               {{QStringLiteral("NOME"), QStringLiteral("ESCRITORIO CONTABIL DEMO")}, {QStringLiteral("TIPO"), QStringLiteral("1")},
                {QStringLiteral("CGC"), QStringLiteral("11222333000181")}, {QStringLiteral("CONTATO"), QStringLiteral("CARLOS")},
                {QStringLiteral("ENDERECO"), QStringLiteral("AV PAULISTA 1000")}, {QStringLiteral("BAIRRO"), QStringLiteral("BELA VISTA")},
                {QStringLiteral("CEP"), QStringLiteral("01310100")}, {QStringLiteral("CIDADE"), QString::fromUtf8("SÃO PAULO")},
                {QStringLiteral("UF"), QStringLiteral("SP")}, {QStringLiteral("DDDFONE"), QStringLiteral("011")},
                {QStringLiteral("FONE"), QStringLiteral("33334444")}});
    struct Papel { const char* papel; const char* item; const char* nome; };
    const Papel papeis[] = {{"012", "801", "INSS"},          {"013", "802", "BASE INSS"},
                            {"014", "803", "INSS 13 SALARIO"}, {"015", "804", "BASE INSS 13 SALARIO"},
                            {"031", "805", "BASE FGTS"},     {"059", "806", "ADIANTAMENTO 13 SALARIO"}};
    for (const Papel& x : papeis) {
        gravaLinha(p, QStringLiteral("FIXAOCOR"), {{QStringLiteral("FCODIGO"), QString::fromLatin1(x.papel)}},
                   {{QStringLiteral("FDESCRICAO"), QString::fromLatin1(x.nome)}, {QStringLiteral("FHISTORICO"), QString::fromLatin1(x.item)}});
        gravaLinha(p, QStringLiteral("HISTFP"), {{QStringLiteral("HCODIGO"), QString::fromLatin1(x.item)}},
                   {{QStringLiteral("HNOME"), QString::fromLatin1(x.nome)}, {QStringLiteral("HPRODESC"), 2}});
    }
    gravaLinha(p, QStringLiteral("CADFUN"), {{QStringLiteral("CODFUN"), QStringLiteral("000006")}},
               {{QStringLiteral("NOME"), QStringLiteral("LUCAS MARTINS ROCHA")}, {QStringLiteral("VLR_SALAR"), 2500.00},
                {QStringLiteral("CARGO"), 1}, {QStringLiteral("CENTCUSTO"), QStringLiteral("02")}, {QStringLiteral("HR_SEMAN"), 44},
                {QStringLiteral("NR_PIS"), 12345678919.0}, {QStringLiteral("NR_CPF"), 52998224725.0}, {QStringLiteral("CBO"), 411010.0},
                {QStringLiteral("SEXO"), QStringLiteral("M")}, {QStringLiteral("INSTRUCAO"), 7},
                {QStringLiteral("DT_NASC"), QDate(1992, 8, 14)}, {QStringLiteral("DT_ADMIS"), QDate(2021, 5, 10)},
                {QStringLiteral("DT_OPCAO"), QDate(2021, 5, 10)}, {QStringLiteral("VINCULO"), 1}, {QStringLiteral("CONDICAO"), 0},
                {QStringLiteral("CAUS_RESC"), QStringLiteral("I1")}, {QStringLiteral("DT_AFAST"), mes.addDays(14)},
                {QStringLiteral("FLAG_13I"), QStringLiteral("N")}, {QStringLiteral("FLAG_AVISO"), QStringLiteral("N")}});
    const QDate anterior = mes.addMonths(-1);
    const struct { QDate mes; const char* item; double valor; } linhas[] = {{mes, "805", 1250.00}, {anterior, "802", 2500.00}};
    for (const auto& l : linhas)
        gravaLinha(p, QStringLiteral("OCORRENC"),
                   {{QStringLiteral("OCORRANO"), l.mes.toString(QStringLiteral("yyyy"))}, {QStringLiteral("OCORRMES"), l.mes.toString(QStringLiteral("MM"))},
                    {QStringLiteral("TIPOFOLHA"), QStringLiteral("F")}, {QStringLiteral("HCODIGO"), QString::fromLatin1(l.item)},
                    {QStringLiteral("CODFUN"), QStringLiteral("000006")}},
                   {{QStringLiteral("VALOR"), l.valor}});
}

} // namespace

bool instalacaoExiste()
{
    try {
        return plat::Database(plat::installDir()).tableExists(QStringLiteral("empresaFOLHA")) &&
               plat::Database(pastaLogin()).tableExists(QStringLiteral("Usuarios"));
    } catch (const std::exception&) {
        return false;
    }
}

Resultado criaInstalacao(const Opcoes& op)
{
    Resultado r;
    escreveIni();
    plat::forceDirectories(pastaTovian());
    criaLogin(op, r);
    criaListaEmpresas();
    criaEmpresa(1);
    criaEmpresa(2);
    const QDate hoje = QDate::currentDate();
    criaDemissaoGrrf(pastaEmpresa(1), QDate(hoje.year(), hoje.month(), 1));
    plat::forceDirectories(QStringLiteral("c:\\CAIXA\\GRRF\\"));
    return r;
}

} // namespace demo
