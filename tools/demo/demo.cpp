#include "demo.h"

#include "platform/clock.h"
#include "data/db.h"
#include "platform/ini.h"
#include "platform/winpath.h"
#include "schema/criacao.h"
#include "schema/papeis.h"
#include "schema/tabelas.h"
#include "shell/configsistema.h"

#include <QDate>
#include <QRegularExpression>
#include <QRandomGenerator>
#include <functional>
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
    // The supplier's CNPJ of the SEFIP header (a demo number).
    param.writeString(QStringLiteral("Tovian"), QStringLiteral("CnpjFornecedor"), QStringLiteral("11222333000181"));
    param.flush();
    plat::forceDirectories(QStringLiteral("c:\\CAIXA\\SEFIP"));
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
    // The tables of 2025, whatever the demo's month. INSS bands (rate in percent, the ceiling in
    // "013", the amount the progressive contribution takes off each band's rate on the whole
    // base) and the family allowance (quota up to the pay limit): Portaria Interministerial
    // MPS/MF n. 6 of 10 January 2025, the band's amount with four decimals (the table's own,
    // rounded to the cent, puts the one-band form a cent off the sum of the bands). Income tax from May 2025 (rate as a fraction and the amount deducted) and the
    // dependant deduction: Medida Provisoria n. 1.294 of 11 April 2025, made Lei n. 15.191/2025.
    // The vacation days lost by absences ("31".."34"): CLT art. 130.
    const Linha linhas[] = {
        {"001", 0, 2428.80, 0, 0},          {"002", 2428.81, 2826.65, 0.075, 182.16},
        {"003", 2826.66, 3751.05, 0.15, 394.16}, {"004", 3751.06, 4664.68, 0.225, 675.49},
        {"005", 4664.69, 999999999, 0.275, 908.73},
        {"010", 0, 1518.00, 7.5, 0},        {"011", 1518.01, 2793.88, 9, 22.77},
        {"012", 2793.89, 4190.83, 12, 106.5864}, {"013", 4190.84, 8157.41, 14, 190.4030},
        {"020", 1906.04, 1906.04, 65.00, 0}, {"021", 189.59, 0, 0, 0},
        {"31", 6, 14, 6, 0}, {"32", 15, 23, 12, 0}, {"33", 24, 32, 18, 0}, {"34", 33, 999, 30, 0},
    };
    for (const Linha& l : linhas)
        gravaLinha(p, QStringLiteral("TABELAS"), {{QStringLiteral("COD_TABELA"), QString::fromLatin1(l.cod)}},
                   {{QStringLiteral("COL1_TAB"), l.c1}, {QStringLiteral("COL2_TAB"), l.c2},
                    {QStringLiteral("COL3_TAB"), l.c3}, {QStringLiteral("COL4_TAB"), l.c4}});
}

void criaFolha(const QString& p, const QDate& mes, const QStringList& funcionarios);

void criaEmpresa(int n)
{
    const QString p = pastaEmpresa(n);
    plat::forceDirectories(p);
    schema::criaTabelas(p, schema::tabelasEmpresa());
    const QDate hoje = plat::today();
    // The payroll date is the month's last day, the date its pay and its vacation days are
    // measured against.
    const QDate fimDoMes = QDate(hoje.year(), hoje.month(), 1).addMonths(1).addDays(-1);
    gravaLinha(p, QStringLiteral("FILIAL"), {{QStringLiteral("CODIGO"), QStringLiteral("001")}},
               {{QStringLiteral("NOME"), n == 1 ? QString::fromUtf8("EMPRESA DEMONSTRAÇÃO LTDA")
                                                : QStringLiteral("COMERCIO EXEMPLO LTDA")},
                {QStringLiteral("FIL_CIDADE"), QString::fromUtf8("SÃO PAULO")},
                {QStringLiteral("FIL_ESTADO"), QStringLiteral("SP")},
                {QStringLiteral("CGC"), n == 1 ? QStringLiteral("12345678000195") : QStringLiteral("98765432000198")},
                {QStringLiteral("HORAS_MES"), 220.0}, {QStringLiteral("HORAS_DESC"), 30.0},
                {QStringLiteral("TETO_INSS"), 8157.41}, {QStringLiteral("FVALOR"), 0.01},
                // The minimum wage of 2025 (Decreto n. 12.342/2024), the insalubrity's base.
                {QStringLiteral("VLR_MINIMO"), 1518.00},
                {QStringLiteral("DATA_FOLHA"), fimDoMes},
                {QStringLiteral("TIPO_FOL"), QStringLiteral("F")}});
    if (n == 1)
        gravaLinha(p, QStringLiteral("FILIAL"), {{QStringLiteral("CODIGO"), QStringLiteral("002")}},
                   {{QStringLiteral("NOME"), QString::fromUtf8("DEMONSTRAÇÃO - FILIAL CAMPINAS")},
                    {QStringLiteral("FIL_CIDADE"), QStringLiteral("CAMPINAS")},
                    {QStringLiteral("FIL_ESTADO"), QStringLiteral("SP")},
                    {QStringLiteral("CGC"), QStringLiteral("12345678000276")},
                    {QStringLiteral("DATA_FOLHA"), fimDoMes},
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
        {"000005", "PEDRO HENRIQUE LIMA", 4500.00, 1, "02", 1},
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
    QStringList codigos;
    for (const Func& f : funcs) codigos << QString::fromLatin1(f.cod);
    criaFolha(p, QDate(hoje.year(), hoje.month(), 1), codigos);
}


// The item catalogue of a monthly payroll: kind (1 earning, 0 deduction, 2 base), pricing rule
// (1 quantity x hours, 3 amount as entered), factor, and the incidences that make the bases.
// One typed row of the monthly payroll "F" of the month of `mes`.
void gravaEvento(const QString& p, const QDate& mes, const QString& codfun, const QString& item, double refer, double valor)
{
    gravaLinha(p, QStringLiteral("OCORRENC"),
               {{QStringLiteral("OCORRANO"), mes.toString(QStringLiteral("yyyy"))}, {QStringLiteral("OCORRMES"), mes.toString(QStringLiteral("MM"))},
                {QStringLiteral("TIPOFOLHA"), QStringLiteral("F")}, {QStringLiteral("HCODIGO"), item},
                {QStringLiteral("CODFUN"), codfun}},
               {{QStringLiteral("REFER"), refer}, {QStringLiteral("VALOR"), valor}});
}

void apagaEvento(const QString& p, const QDate& mes, const QString& codfun, const QString& item)
{
    plat::Table t(p, QStringLiteral("OCORRENC.db"));
    t.open();
    if (t.locate({{QStringLiteral("OCORRANO"), mes.toString(QStringLiteral("yyyy"))}, {QStringLiteral("OCORRMES"), mes.toString(QStringLiteral("MM"))},
                  {QStringLiteral("TIPOFOLHA"), QStringLiteral("F")}, {QStringLiteral("HCODIGO"), item}, {QStringLiteral("CODFUN"), codfun}}))
        t.deleteRecord();
    t.close();
}

struct ItemDemo {
    const char* cod;
    const char* nome;
    int tipo, regra;
    double perc;
    int inss, irrf, fgts;
    const char* outros;   // further flags set to 1, separated by blanks
};
// HACUMNOR and HACUM13 mark the indemnified notice and its 13th salary for the GRRF.
// Kinds: 1 earning, 0 deduction, 2 base. Incidence of INSS and income tax: 1 normal, 2 13th
// salary, 3 vacation; by law the sold vacation days, the indemnified vacation and its third and
// the indemnified notice bear no INSS and no income tax, and only the notice keeps the FGTS.
const ItemDemo kItens[] = {
    {"001", "HORAS NORMAIS", 1, 1, 1.0, 1, 1, 1, ""},
    {"002", "HORAS EXTRAS 50%", 1, 1, 1.5, 1, 1, 1, "HFLAGRE50"},
    {"003", "HORAS EXTRAS 100%", 1, 1, 2.0, 1, 1, 1, "HFLAGRE100"},
    {"004", "ADICIONAL NOTURNO", 1, 1, 0.2, 1, 1, 1, "HFLAGREAD"},
    // The rest reflexes: the factor of the hours they reflect, one item per reflex role.
    {"005", "DSR S/ HORAS EXTRAS 50%", 1, 3, 1.5, 1, 1, 1, ""},
    {"009", "DSR S/ HORAS EXTRAS 100%", 1, 3, 2.0, 1, 1, 1, ""},
    {"006", "FALTAS (HORAS)", 0, 1, 1.0, 1, 1, 1, ""},
    // Typed under an item of its own: the rest reflex goes under the commission role's item.
    {"007", "COMISSOES", 1, 3, 0, 1, 1, 1, "HFLAG13I"},
    {"008", "DSR S/ COMISSOES", 1, 3, 0, 1, 1, 1, ""},
    {"010", "ADIANTAMENTO SALARIAL", 1, 3, 0, 0, 0, 0, ""},
    {"011", "DESCONTO ADIANTAMENTO", 0, 3, 0, 0, 0, 0, ""},
    {"012", "SALARIO FAMILIA", 1, 3, 0, 0, 0, 0, ""},
    {"013", "VALE TRANSPORTE", 0, 3, 0, 0, 0, 0, ""},
    {"014", "CONVENIO MEDICO", 0, 3, 0, 0, 0, 0, ""},
    {"015", "MENSALIDADE ASSOCIACAO", 0, 3, 0, 0, 0, 0, ""},
    {"016", "CONTRIBUICAO ASSISTENCIAL", 0, 3, 0, 0, 0, 0, ""},
    {"017", "DSR S/ HORAS EXTRAS 60%", 1, 3, 1.6, 1, 1, 1, ""},
    {"018", "DSR S/ ADICIONAL NOTURNO", 1, 3, 0.2, 1, 1, 1, ""},
    {"019", "HORAS EXTRAS 70%", 1, 1, 1.7, 1, 1, 1, "HFLAGRE70"},
    {"020", "INSS", 0, 3, 0, 0, 0, 0, ""},
    {"021", "IMPOSTO DE RENDA", 0, 3, 0, 0, 0, 0, ""},
    {"022", "INSS 13o SALARIO", 0, 3, 0, 0, 0, 0, ""},
    {"023", "IRRF 13o SALARIO", 0, 3, 0, 0, 0, 0, ""},
    {"024", "IRRF FERIAS", 0, 3, 0, 0, 0, 0, ""},
    {"025", "HORAS EXTRAS 60%", 1, 1, 1.6, 1, 1, 1, "HFLAGRE60"},
    {"026", "GRATIFICACAO", 1, 3, 0, 1, 1, 1, ""},
    {"027", "PREMIO PRODUTIVIDADE", 1, 3, 0, 1, 1, 1, ""},
    {"028", "DSR HORISTA", 1, 1, 1.0, 1, 1, 1, ""},
    // Days of unjustified absence of the acquisition period, typed in the monthly payroll:
    // informative, they only shorten the vacation.
    {"029", "FALTAS P/ FERIAS (DIAS)", 2, 3, 0, 0, 0, 0, ""},
    {"030", "SALARIO CONTRATUAL", 2, 3, 0, 0, 0, 0, ""},
    {"031", "BASE INSS", 2, 3, 0, 0, 0, 0, ""},
    {"032", "BASE FGTS", 2, 3, 0, 0, 0, 0, ""},
    {"033", "FGTS DO MES", 2, 3, 0, 0, 0, 0, ""},
    {"034", "BASE IRRF", 2, 3, 0, 0, 0, 0, ""},
    {"035", "DEDUCAO DEPENDENTES IRRF", 2, 3, 0, 0, 0, 0, ""},
    {"036", "TETO INSS", 2, 3, 0, 0, 0, 0, ""},
    {"037", "BASE INSS 13o SALARIO", 2, 3, 0, 0, 0, 0, ""},
    {"038", "BASE IRRF 13o SALARIO", 2, 3, 0, 0, 0, 0, ""},
    {"039", "BASE IRRF FERIAS", 2, 3, 0, 0, 0, 0, ""},
    {"040", "ARREDONDAMENTO", 1, 3, 0, 0, 0, 0, ""},
    {"041", "ARREDONDAMENTO MES ANTERIOR", 0, 3, 0, 0, 0, 0, ""},
    {"042", "SALDO NEGATIVO MES ANTERIOR", 0, 3, 0, 0, 0, 0, ""},
    {"043", "SALDO NEGATIVO", 1, 3, 0, 0, 0, 0, ""},
    {"044", "TETO INSS 13o SALARIO", 2, 3, 0, 0, 0, 0, ""},
    {"045", "BASE INSS FERIAS MES SEGUINTE", 2, 3, 0, 0, 0, 0, ""},
    {"046", "BASE FGTS FERIAS", 2, 3, 0, 0, 0, 0, ""},
    {"047", "FGTS RESCISAO", 2, 3, 0, 0, 0, 0, ""},
    // Paid by the employer through the GRRF, not in the employee's pay.
    {"048", "MULTA FGTS 40%", 2, 3, 0, 0, 0, 0, ""},
    {"049", "DEDUCAO DEPENDENTES IRRF 13o", 2, 3, 0, 0, 0, 0, ""},
    {"050", "HORAS DE FERIAS", 1, 1, 1.0, 3, 3, 1, "HFLAGFEN"},
    {"051", "1/3 DE FERIAS", 1, 3, 0, 3, 3, 1, ""},
    {"052", "13o SALARIO", 1, 1, 1.0, 2, 2, 1, ""},
    // The sold days and their third (through the HFLAG13N base) are exempt.
    {"053", "ABONO PECUNIARIO", 1, 1, 1.0, 0, 0, 0, "HFLAG13N"},
    {"054", "1/3 ABONO PECUNIARIO", 1, 3, 0, 0, 0, 0, ""},
    // The vacation was paid before the month: its net comes off the month's pay.
    {"055", "LIQUIDO DE FERIAS", 0, 3, 0, 0, 0, 0, ""},
    {"056", "DEDUCAO DEPENDENTES IRRF FERIAS", 2, 3, 0, 0, 0, 0, ""},
    {"058", "ARREDONDAMENTO ADIANTAMENTO", 0, 3, 0, 0, 0, 0, ""},
    {"059", "ADIANTAMENTO 13o SALARIO", 1, 3, 0, 0, 0, 1, ""},
    {"060", "VALOR CARNE CONTRIBUINTE", 2, 3, 0, 0, 0, 0, ""},
    {"061", "INSS CARNE CONTRIBUINTE", 2, 3, 0, 0, 0, 0, ""},
    {"062", "SALDO DE SALARIO", 1, 1, 1.0, 1, 1, 1, ""},
    {"063", "13o SALARIO PROPORCIONAL", 1, 1, 1.0, 2, 2, 1, ""},
    {"064", "AVISO PREVIO INDENIZADO", 1, 1, 1.0, 0, 0, 1, "HACUMNOR"},
    {"065", "FERIAS VENCIDAS INDENIZADAS", 1, 1, 1.0, 0, 0, 0, "HFLAGFEV"},
    {"066", "FERIAS PROPORCIONAIS INDENIZADAS", 1, 1, 1.0, 0, 0, 0, "HFLAGFEP"},
    {"067", "13o SALARIO S/ AVISO INDENIZADO", 1, 1, 1.0, 2, 2, 1, "HACUM13"},
    {"068", "1/3 FERIAS VENCIDAS", 1, 3, 0, 0, 0, 0, ""},
    {"069", "1/3 FERIAS PROPORCIONAIS", 1, 3, 0, 0, 0, 0, ""},
    // The advance bore FGTS when it was paid: its deduction takes it off the 13th's FGTS base.
    {"070", "DESCONTO ADIANTAMENTO 13o", 0, 3, 0, 0, 0, 1, ""},
    {"911", "TOTAL DE DESCONTOS", 2, 3, 0, 0, 0, 0, ""},
    {"912", "TOTAL DE PROVENTOS", 2, 3, 0, 0, 0, 0, ""},
    {"913", "LIQUIDO A RECEBER", 2, 3, 0, 0, 0, 0, ""},
    {"914", "LIQUIDO DA RESCISAO", 2, 3, 0, 0, 0, 0, ""},
};

// Fixed roles and the items they are booked under; the payroll sheet and the SEFIP file read
// the totals under "912", "911" and "913".
const std::pair<const QString*, const char*> kPapeis[] = {
    {&schema::papel::SalarioContratual, "030"}, {&schema::papel::HorasNormais, "001"},
    {&schema::papel::HorasDescansoHorista, "028"},
    {&schema::papel::HoraExtra50, "002"},        {&schema::papel::VariavelHoras602, "019"},
    {&schema::papel::VariavelHoras603, "025"},   {&schema::papel::HoraExtra100, "003"},
    {&schema::papel::AdicionalNoturno, "004"},   {&schema::papel::VariavelValor701, "026"},
    {&schema::papel::VariavelValor702, "027"},   {&schema::papel::DsrExtra100, "009"},
    {&schema::papel::DsrExtra70e50, "005"},      {&schema::papel::DsrExtra60, "017"},
    {&schema::papel::DsrAdicional, "018"},
    // The commissions under their own item (080, so that the vacation and 13th-salary averages
    // see them) and their rest reflex under 079's.
    {&schema::papel::Comissao079, "008"},        {&schema::papel::Comissao080, "007"},
    {&schema::papel::Adiantamento, "010"},       {&schema::papel::DescontoAdiantamento, "011"},
    {&schema::papel::SalarioFamilia, "012"},     {&schema::papel::ValeTransporte, "013"},
    {&schema::papel::Associacao, "015"},         {&schema::papel::ContribuicaoSindical, "016"},
    {&schema::papel::Inss, "020"},               {&schema::papel::Irrf, "021"},
    {&schema::papel::Inss13, "022"},             {&schema::papel::Irrf13, "023"},
    {&schema::papel::IrrfFerias, "024"},         {&schema::papel::BaseInss, "031"},
    {&schema::papel::BaseFgts, "032"},           {&schema::papel::Fgts, "033"},
    {&schema::papel::BaseIrrf, "034"},           {&schema::papel::DeducaoDependentes, "035"},
    {&schema::papel::TetoInss, "036"},           {&schema::papel::BaseInss13, "037"},
    {&schema::papel::BaseIrrf13, "038"},         {&schema::papel::BaseIrrfFerias, "039"},
    {&schema::papel::TetoInss13, "044"},         {&schema::papel::DeducaoDependentes13, "049"},
    {&schema::papel::DeducaoDependentesFerias, "056"},
    {&schema::papel::BaseInssFeriasSeguinte, "045"}, {&schema::papel::FgtsFerias, "046"},
    {&schema::papel::FgtsRescisao, "047"},       {&schema::papel::MultaFgts, "048"},
    {&schema::papel::Arredondamento, "040"},
    {&schema::papel::ArredondamentoAnterior, "041"}, {&schema::papel::SaldoNegativoAnterior, "042"},
    {&schema::papel::SaldoNegativo, "043"},      {&schema::papel::ArredondamentoAdiantamento, "058"},
    // Vacation: its hours and third, the sold days and their third, the absences.
    {&schema::papel::HorasFerias, "050"},        {&schema::papel::TercoFerias, "051"},
    {&schema::papel::HorasAbono, "053"},         {&schema::papel::Terco13N, "054"},
    {&schema::papel::FaltasFerias, "029"},       {&schema::papel::LiquidoFerias, "055"},
    {&schema::papel::Horas13, "052"},
    {&schema::papel::Adiantamento13Pago, "059"}, {&schema::papel::DescontoAdiantamento13, "070"},
    // Termination.
    {&schema::papel::SaldoSalario, "062"},       {&schema::papel::DecimoProporcional, "063"},
    {&schema::papel::AvisoIndenizado, "064"},    {&schema::papel::FeriasVencidas, "065"},
    {&schema::papel::FeriasProporcionais, "066"}, {&schema::papel::DecimoSobreAviso, "067"},
    {&schema::papel::TercoFeriasVencidas, "068"}, {&schema::papel::TercoFeriasProporcionais, "069"},
    {&schema::papel::TotalProventos, "912"},
    {&schema::papel::TotalDescontos, "911"},     {&schema::papel::Liquido, "913"},
    {&schema::papel::LiquidoRescisao, "914"},
    // The SEFIP run looks these up too.
    {&schema::papel::CarneContribuinte, "060"}, {&schema::papel::InssCarne, "061"},
};

// An average of a variable item: booked under an item of the role's own code, priced as its
// source (hours by the source's factor, amounts as written) and with the incidence of the pay
// it belongs to.
struct MediaDemo {
    QString papel;
    QString nome;
    double perc;      // 0: an amount
    int inss, irrf, fgts;
    const char* outros;
};

std::vector<MediaDemo> medias()
{
    struct Fonte { const char* nome; double perc; };
    const Fonte horas[] = {{"HE 50%", 1.5}, {"HE 70%", 1.7}, {"HE 60%", 1.6}, {"HE 100%", 2.0}, {"AD.NOT", 0.2}};
    const char* valores[] = {"GRATIF.", "PREMIO"};
    const char* comissoes[] = {"COMISSOES", "COMISSOES 080"};
    struct Destino { const char* nome; int inss, irrf, fgts; const char* outros; };
    std::vector<MediaDemo> r;
    const auto todas = [&](const Destino& d, const std::function<QString(int)>& hora, const std::function<QString(int)>& valor,
                           const std::function<QString(int)>& comissao) {
        const auto nome = [&](const char* fonte) {
            return QStringLiteral("MEDIA %1 %2").arg(QLatin1String(fonte), QLatin1String(d.nome));
        };
        for (int i = 0; i < 5; ++i) r.push_back({hora(i), nome(horas[i].nome), horas[i].perc, d.inss, d.irrf, d.fgts, d.outros});
        for (int i = 0; i < 2; ++i) r.push_back({valor(i), nome(valores[i]), 0, d.inss, d.irrf, d.fgts, d.outros});
        if (comissao)
            for (int i = 0; i < 2; ++i) r.push_back({comissao(i), nome(comissoes[i]), 0, d.inss, d.irrf, d.fgts, d.outros});
    };
    namespace p = schema::papel;
    todas({"FERIAS", 3, 3, 1, "HFLAGFEN"}, p::mediaFeriasHoras, p::mediaFeriasValor, p::mediaFeriasComissao);
    todas({"13o", 2, 2, 1, ""}, p::media13Horas, p::media13Valor, p::media13Comissao);
    // The termination averages only the hour and value items (no commission average).
    const Destino rescisao[] = {{"13o AVISO", 2, 2, 1, "HACUM13"}, {"13o PROP.", 2, 2, 1, ""}, {"AVISO IND.", 0, 0, 1, "HACUMNOR"},
                                {"FER.VENC.", 0, 0, 0, "HFLAGFEV"}, {"FER.PROP.", 0, 0, 0, "HFLAGFEP"}};
    for (int s = 0; s < 5; ++s)
        todas(rescisao[s], [s](int i) { return p::mediaRescisaoHoras(s, i); },
              [s](int i) { return p::mediaRescisaoValor(s, i); }, {});
    return r;
}

void gravaItem(const QString& p, const QString& cod, const QString& nome, int tipo, int regra, double perc, int inss,
               int irrf, int fgts, const char* outros)
{
    FieldValues v = {{QStringLiteral("HNOME"), nome.left(30)}, {QStringLiteral("HPRODESC"), tipo},
                     {QStringLiteral("HPARAMETRO"), regra}, {QStringLiteral("HPERC"), perc},
                     {QStringLiteral("HFLAGINPS"), inss}, {QStringLiteral("HFLAGIRRF"), irrf},
                     {QStringLiteral("HFLAGFGTS"), fgts}};
    // Every flag is written, so that running the builder again clears one taken off.
    static const char* const kOutros[] = {"HFLAGFEN", "HFLAGFEV", "HFLAGFEP", "HFLAG13N", "HFLAG13I", "HFLAGRE100",
                                          "HFLAGRE70", "HFLAGRE60", "HFLAGRE50", "HFLAGREAD", "HACUMNOR", "HACUM13"};
    const QStringList ligados = QString::fromLatin1(outros).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    for (const char* f : kOutros) v.emplace_back(QString::fromLatin1(f), ligados.contains(QLatin1String(f)) ? 1 : 0);
    gravaLinha(p, QStringLiteral("HISTFP"), {{QStringLiteral("HCODIGO"), cod}}, v);
}

void gravaPapel(const QString& p, const QString& papel, const QString& item)
{
    gravaLinha(p, QStringLiteral("FIXAOCOR"), {{QStringLiteral("FCODIGO"), papel}},
               {{QStringLiteral("FDESCRICAO"), valorAtual(p, QStringLiteral("HISTFP"), {{QStringLiteral("HCODIGO"), item}}, QStringLiteral("HNOME"))},
                {QStringLiteral("FHISTORICO"), item}});
}

// The catalogue and the fixed roles of a company.
void criaCatalogo(const QString& p)
{
    for (const ItemDemo& i : kItens)
        gravaItem(p, QString::fromLatin1(i.cod), QString::fromUtf8(i.nome), i.tipo, i.regra, i.perc, i.inss, i.irrf,
                  i.fgts, i.outros);
    for (const auto& [papel, item] : kPapeis) gravaPapel(p, *papel, QString::fromLatin1(item));
    for (const MediaDemo& m : medias()) {
        gravaItem(p, m.papel, m.nome, 1, m.perc > 0 ? 1 : 3, m.perc, m.inss, m.irrf, m.fgts, m.outros);
        gravaPapel(p, m.papel, m.papel);
    }
}

// The month's events of the base staff, who become active monthly-paid employees calculated in
// the payroll.
void criaFolha(const QString& p, const QDate& mes, const QStringList& funcionarios)
{
    criaCatalogo(p);
    for (const QString& f : funcionarios)
        gravaLinha(p, QStringLiteral("CADFUN"), {{QStringLiteral("CODFUN"), f}},
                   {{QStringLiteral("CONDICAO"), 1}, {QStringLiteral("CALCULO"), 1}, {QStringLiteral("CALC_FLAG"), 0},
                    {QStringLiteral("TIPO_PAG"), 1}});

    // The month's events: normal hours of every employee, and a few others.
    struct Evento { int func; const char* item; double refer, valor; };
    std::vector<Evento> eventos;
    for (int i = 0; i < int(funcionarios.size()); ++i) eventos.push_back({i, "001", 220, 0});
    const Evento outros[] = {{0, "002", 10, 0}, {1, "014", 0, 150.00}, {2, "007", 0, 1200.00}, {4, "006", 8, 0},
                             {3, "004", 20, 0}};
    for (const Evento& e : outros)
        if (e.func < int(funcionarios.size())) eventos.push_back(e);
    for (const Evento& e : eventos) gravaEvento(p, mes, funcionarios[e.func], QString::fromLatin1(e.item), e.refer, e.valor);
}

// A PIS number from its first ten digits and its check digit, so that the statutory programs
// accept the demo's files.
QString pisValido(qint64 dezDigitos)
{
    static const int pesos[] = {3, 2, 9, 8, 7, 6, 5, 4, 3, 2};
    const QString d = QStringLiteral("%1").arg(dezDigitos, 10, 10, QLatin1Char('0'));
    int soma = 0;
    for (int i = 0; i < 10; ++i) soma += d[i].digitValue() * pesos[i];
    const int dv = 11 - soma % 11;
    return d + QString::number(dv >= 10 ? 0 : dv);
}

// What a SEFIP run reads beyond the master data: the statutory codes of every branch (the run
// reads those of the branch logged in), the responsible party, the employees' PIS and
// category, and a service taker with a row of the month.
void criaDadosSefip(int n)
{
    const QString p = pastaEmpresa(n);
    QStringList filiais = {QStringLiteral("001")};
    if (n == 1) filiais << QStringLiteral("002");
    for (const QString& filial : filiais) {
        gravaLinha(p, QStringLiteral("FILIAL"), {{QStringLiteral("CODIGO"), filial}},
                   {{QStringLiteral("FIL_ENDERE"), QStringLiteral("RUA DAS FLORES 100")},
                    {QStringLiteral("FIL_BAIRRO"), QStringLiteral("CENTRO")}, {QStringLiteral("FIL_CEP"), QStringLiteral("01310100")},
                    {QStringLiteral("FIL_FONE"), QStringLiteral("1133334444")}, {QStringLiteral("COD_RFGTS"), QStringLiteral("115")},
                    {QStringLiteral("COD_FPAS"), QStringLiteral("515")}, {QStringLiteral("PER_GRPS17"), 23.0},
                    {QStringLiteral("COD_SAT"), QStringLiteral("2")},
                    {QStringLiteral("COD_GRPS18"), QStringLiteral("0115")}, {QStringLiteral("COD_PAGA"), QStringLiteral("2100")},
                    {QStringLiteral("SIMPLES"), QStringLiteral("1")}, {QStringLiteral("COD_CNAE"), 4711302.0},
                    {QStringLiteral("FIL_ALTEND"), QStringLiteral("N")}, {QStringLiteral("FIL_ALTCNA"), QStringLiteral("N")}});
    }
    gravaLinha(p, QStringLiteral("RESPONSA"), {{QStringLiteral("COD_RES"), QStringLiteral("001")}},
               {{QStringLiteral("NOME"), QStringLiteral("CONTABILIDADE EXEMPLO")}, {QStringLiteral("TIPO"), QStringLiteral("1")},
                {QStringLiteral("CGC"), QStringLiteral("55666777000181")}, {QStringLiteral("CONTATO"), QStringLiteral("MARIA")},
                {QStringLiteral("ENDERECO"), QStringLiteral("AV PAULISTA 1000")}, {QStringLiteral("BAIRRO"), QStringLiteral("BELA VISTA")},
                {QStringLiteral("CIDADE"), QString::fromUtf8("SÃO PAULO")}, {QStringLiteral("UF"), QStringLiteral("SP")},
                {QStringLiteral("CEP"), QStringLiteral("01310100")}, {QStringLiteral("DDDFONE"), QStringLiteral("011")},
                {QStringLiteral("FONE"), QStringLiteral("33334444")}, {QStringLiteral("E_MAIL"), QStringLiteral("dp@exemplo.example")}});
    // Category 01 workers: the file needs their PIS, work card, FGTS option and birth dates.
    auto pis = [n](int i) { return pisValido(1200000000LL + n * 10 + i); };
    for (int i = 1; i <= 5; ++i)
        gravaLinha(p, QStringLiteral("CADFUN"), {{QStringLiteral("CODFUN"), QStringLiteral("%1").arg(i, 6, 10, QLatin1Char('0'))}},
                   {{QStringLiteral("NR_PIS"), pis(i).toDouble()}, {QStringLiteral("VINCULO"), 1},
                    {QStringLiteral("CBO"), 411005.0}, {QStringLiteral("NR_CART"), 10000.0 * n + i},
                    {QStringLiteral("SERIE"), 1.0 * n}, {QStringLiteral("DT_OPCAO"), QDate(2020, 2, 3)},
                    {QStringLiteral("DT_NASC"), QDate(1980 + 2 * i, i, 10 + i)}});
    const QDate hoje = plat::today();
    gravaLinha(p, QStringLiteral("TOMADOR"), {{QStringLiteral("COD_TOMAD"), QStringLiteral("001")}},
               {{QStringLiteral("NOME"), QStringLiteral("TOMADORA EXEMPLO SA")}, {QStringLiteral("TIPO"), QStringLiteral("1")},
                {QStringLiteral("CGC"), QStringLiteral("44555666000181")}, {QStringLiteral("ENDERECO"), QStringLiteral("AV BRASIL 500")},
                {QStringLiteral("BAIRRO"), QStringLiteral("JARDIM GUANABARA")}, {QStringLiteral("CEP"), QStringLiteral("13070178")},
                {QStringLiteral("CIDADE"), QStringLiteral("CAMPINAS")}, {QStringLiteral("UF"), QStringLiteral("SP")},
                {QStringLiteral("RETENCAO"), 110.0}, {QStringLiteral("FATURAS"), 1000.0}});
    gravaLinha(p, QStringLiteral("FUNTOMAD"),
               {{QStringLiteral("ANOMES"), hoje.toString(QStringLiteral("yyyyMM"))}, {QStringLiteral("CODFUN"), QStringLiteral("000001")},
                {QStringLiteral("TOMADOR"), QStringLiteral("001")}},
               {{QStringLiteral("PIS"), pis(1)}, {QStringLiteral("VALOR"), 2500.0}});
}

// The GRRF's responsible party.
void criaResponsavelGrrf(const QString& p)
{
    gravaLinha(p, QStringLiteral("RESPONSA"), {{QStringLiteral("COD_RES"), QStringLiteral("999")}},
               {{QStringLiteral("NOME"), QStringLiteral("ESCRITORIO CONTABIL DEMO")}, {QStringLiteral("TIPO"), QStringLiteral("1")},
                {QStringLiteral("CGC"), QStringLiteral("11222333000181")}, {QStringLiteral("CONTATO"), QStringLiteral("CARLOS")},
                {QStringLiteral("ENDERECO"), QStringLiteral("AV PAULISTA 1000")}, {QStringLiteral("BAIRRO"), QStringLiteral("BELA VISTA")},
                {QStringLiteral("CEP"), QStringLiteral("01310100")}, {QStringLiteral("CIDADE"), QString::fromUtf8("SÃO PAULO")},
                {QStringLiteral("UF"), QStringLiteral("SP")}, {QStringLiteral("DDDFONE"), QStringLiteral("011")},
                {QStringLiteral("FONE"), QStringLiteral("33334444")}});
}

// The company's own cases, each in the state a clerk has before calculating it: the advance,
// the family allowance, a vacation in the month, a dismissal in the month, an hourly-paid
// employee, one admitted in the year and the service taker of SEFIP's record 20. Past months'
// rows stand for the payrolls calculated before the demo month.
void criaCasos(const QString& p, const QDate& mes)
{
    auto func = [&](const char* cod, const FieldValues& v) {
        gravaLinha(p, QStringLiteral("CADFUN"), {{QStringLiteral("CODFUN"), QString::fromLatin1(cod)}}, v);
    };
    auto dependente = [&](const char* cod, const char* numero, const char* nome, const QDate& nascimento) {
        gravaLinha(p, QStringLiteral("DEPENDE"),
                   {{QStringLiteral("CODFUN"), QString::fromLatin1(cod)}, {QStringLiteral("NUMERO"), QString::fromLatin1(numero)}},
                   {{QStringLiteral("NOME_DEPEN"), QString::fromUtf8(nome)}, {QStringLiteral("DT_NASC"), nascimento}});
    };
    const int ano = mes.year();

    // Service taker of SEFIP's record 20.
    func("000001", {{QStringLiteral("COD_TOMAD"), 1}});
    dependente("000001", "01", "MARCOS DA SILVA", QDate(2008, 4, 12));
    // The advance: 40% of the salary.
    func("000002", {{QStringLiteral("PERC_ADI"), 40.0}});
    dependente("000002", "01", "CARLA SOUZA", QDate(2005, 9, 3));
    dependente("000002", "02", "RAFAEL SOUZA", QDate(2009, 1, 27));
    // Two children under 14 and a pay under the family-allowance limit.
    func("000004", {{QStringLiteral("DEPENDEN"), 2}});
    dependente("000004", "01", "BRUNO D'ÁVILA", QDate(ano - 9, 6, 10));
    dependente("000004", "02", "LIVIA D'ÁVILA", QDate(ano - 5, 9, 22));

    // Vacation in the month: the acquisition period ended the month before last, 7 days of
    // absence in it (6 days lost: 24 days of vacation), 16 days enjoyed from the 2nd and the 8
    // days sold right after (a third of the 24), overtime and a bonus in it.
    {
        const QDate inicio = QDate(ano - 1, mes.month(), 1).addMonths(-1);
        const QDate admissao(2020, inicio.month(), 1);
        func("000005", {{QStringLiteral("DT_ADMIS"), admissao}, {QStringLiteral("DT_OPCAO"), admissao},
                        {QStringLiteral("DT_INIFERI"), inicio}, {QStringLiteral("DT_FINFERI"), inicio.addYears(1).addDays(-1)},
                        {QStringLiteral("DT_IGOZFER"), mes.addDays(1)}, {QStringLiteral("DT_FGOZFER"), mes.addDays(16)},
                        {QStringLiteral("DT_IABOFER"), mes.addDays(17)}, {QStringLiteral("DT_FABOFER"), mes.addDays(24)}});
        dependente("000005", "01", "JULIA LIMA", QDate(2007, 11, 5));
        gravaEvento(p, inicio.addMonths(2), QStringLiteral("000005"), QStringLiteral("029"), 3, 0);
        gravaEvento(p, inicio.addMonths(6), QStringLiteral("000005"), QStringLiteral("029"), 4, 0);
        gravaEvento(p, inicio.addMonths(1), QStringLiteral("000005"), QStringLiteral("002"), 10, 0);
        gravaEvento(p, inicio.addMonths(4), QStringLiteral("000005"), QStringLiteral("002"), 8, 0);
        gravaEvento(p, inicio.addMonths(9), QStringLiteral("000005"), QStringLiteral("002"), 6, 0);
        gravaEvento(p, inicio.addMonths(3), QStringLiteral("000005"), QStringLiteral("026"), 0, 660.00);
        // The 14 days of the month outside the vacation: 220 - 44 / 6 x 16 = 102.67 hours.
        gravaEvento(p, mes, QStringLiteral("000005"), QStringLiteral("001"), 102.67, 0);
    }

    // Dismissed without cause on the 15th with indemnified notice: salary balance, 13th salary,
    // the vested period not yet enjoyed and the proportional one, the FGTS fine on the balance.
    {
        const QDate admissao(2021, 5, 10);
        const QDate afastamento = mes.addDays(14);
        QDate aquisicao(afastamento.year() - 1, admissao.month(), admissao.day());
        if (aquisicao.addYears(1).addDays(-1) >= afastamento) aquisicao = aquisicao.addYears(-1);
        func("000006", {{QStringLiteral("NOME"), QStringLiteral("LUCAS MARTINS ROCHA")}, {QStringLiteral("VLR_SALAR"), 2500.00},
                        {QStringLiteral("CARGO"), 1}, {QStringLiteral("CENTCUSTO"), QStringLiteral("02")}, {QStringLiteral("HR_SEMAN"), 44},
                        {QStringLiteral("NR_PIS"), 12345678919.0}, {QStringLiteral("NR_CPF"), 52998224725.0}, {QStringLiteral("CBO"), 411010.0},
                        {QStringLiteral("NR_CART"), 10006.0}, {QStringLiteral("SERIE"), 1.0},
                        {QStringLiteral("SEXO"), QStringLiteral("M")}, {QStringLiteral("INSTRUCAO"), 7},
                        {QStringLiteral("DT_NASC"), QDate(1992, 8, 14)}, {QStringLiteral("DT_ADMIS"), admissao},
                        {QStringLiteral("DT_OPCAO"), admissao}, {QStringLiteral("VINCULO"), 1},
                        {QStringLiteral("CONDICAO"), 1}, {QStringLiteral("CALCULO"), 1}, {QStringLiteral("CALC_FLAG"), 0},
                        {QStringLiteral("TIPO_PAG"), 1}, {QStringLiteral("DEPENDEN"), 0},
                        {QStringLiteral("CAUS_RESC"), QStringLiteral("I1")}, {QStringLiteral("DT_AFAST"), afastamento},
                        {QStringLiteral("DT_INIFERI"), aquisicao}, {QStringLiteral("DT_FINFERI"), aquisicao.addYears(1).addDays(-1)},
                        {QStringLiteral("FLAG_SALDO"), QStringLiteral("S")}, {QStringLiteral("FLAG_13"), QStringLiteral("S")},
                        {QStringLiteral("FLAG_13I"), QStringLiteral("S")}, {QStringLiteral("FLAG_AVISO"), QStringLiteral("S")},
                        {QStringLiteral("FLAG_FERVC"), QStringLiteral("S")}, {QStringLiteral("FLAG_FERPR"), QStringLiteral("S")},
                        {QStringLiteral("VLR_FGTSBA"), 9600.00}});
        // The previous month's INSS base (SEFIP and GRRF report it) and overtime of the two
        // months before, which the termination averages.
        gravaEvento(p, mes.addMonths(-1), QStringLiteral("000006"), QStringLiteral("031"), 0, 2500.00);
        gravaEvento(p, mes.addMonths(-2), QStringLiteral("000006"), QStringLiteral("002"), 10, 0);
        gravaEvento(p, mes.addMonths(-1), QStringLiteral("000006"), QStringLiteral("002"), 8, 0);
        // Bases an earlier builder typed for the month: the termination now calculates them.
        for (const char* item : {"031", "032"}) apagaEvento(p, mes, QStringLiteral("000006"), QString::fromLatin1(item));
    }

    // Paid by the hour: hours worked and the rest hours of the month.
    func("000007", {{QStringLiteral("NOME"), QStringLiteral("MARCOS ANTONIO FERREIRA")}, {QStringLiteral("VLR_SALAR"), 15.00},
                    {QStringLiteral("CARGO"), 1}, {QStringLiteral("CENTCUSTO"), QStringLiteral("02")}, {QStringLiteral("HR_SEMAN"), 44},
                    {QStringLiteral("TIPO_PAG"), 5}, {QStringLiteral("DT_ADMIS"), QDate(2023, 8, 1)}});
    gravaEvento(p, mes, QStringLiteral("000007"), QStringLiteral("001"), 183.33, 0);
    gravaEvento(p, mes, QStringLiteral("000007"), QStringLiteral("028"), 36.67, 0);
    // Admitted in the demo year: 11 months of the 13th salary.
    func("000008", {{QStringLiteral("NOME"), QStringLiteral("BEATRIZ COSTA NUNES")}, {QStringLiteral("VLR_SALAR"), 3500.00},
                    {QStringLiteral("CARGO"), 2}, {QStringLiteral("CENTCUSTO"), QStringLiteral("01")}, {QStringLiteral("HR_SEMAN"), 44},
                    {QStringLiteral("TIPO_PAG"), 1}, {QStringLiteral("DT_ADMIS"), QDate(ano, 1, 20)}});
    gravaEvento(p, mes, QStringLiteral("000008"), QStringLiteral("001"), 220, 0);
    const struct { const char* cod; int i; QDate admissao, nascimento; const char* sexo; } novos[] = {
        {"000007", 7, QDate(2023, 8, 1), QDate(1990, 3, 8), "M"}, {"000008", 8, QDate(ano, 1, 20), QDate(1998, 12, 1), "F"}};
    for (const auto& n : novos)
        func(n.cod, {{QStringLiteral("CONDICAO"), 1}, {QStringLiteral("CALCULO"), 1}, {QStringLiteral("CALC_FLAG"), 0},
                     {QStringLiteral("NR_PIS"), pisValido(1200000010LL + n.i).toDouble()}, {QStringLiteral("VINCULO"), 1},
                     {QStringLiteral("CBO"), 411005.0}, {QStringLiteral("NR_CART"), 10000.0 + n.i}, {QStringLiteral("SERIE"), 1.0},
                     {QStringLiteral("DT_OPCAO"), n.admissao}, {QStringLiteral("DT_NASC"), n.nascimento},
                     {QStringLiteral("SEXO"), QString::fromLatin1(n.sexo)}, {QStringLiteral("DEPENDEN"), 0}});
}

} // namespace

// The enterprise applications keep this table; the demo gives it two banks.
void criaBancosEmpresa()
{
    const QString p = pastaTovian();
    schema::criaTabelas(p, {schema::tabelaBancoEmpresa()});
    gravaLinha(p, QStringLiteral("Banco"), {{QStringLiteral("COD_BANCO"), QStringLiteral("00000001")}},
               {{QStringLiteral("NUMERO"), QStringLiteral("001")}, {QStringLiteral("AGENCIA"), QStringLiteral("1234")},
                {QStringLiteral("NOME"), QStringLiteral("BANCO DO CERRADO S.A.")},
                {QStringLiteral("NOMEAGENCI"), QStringLiteral("CENTRO")}, {QStringLiteral("CIDADE"), QStringLiteral("GOIÂNIA")},
                {QStringLiteral("ESTADO"), QStringLiteral("GO")}, {QStringLiteral("BCO_CONTA"), QStringLiteral("10203")}});
    gravaLinha(p, QStringLiteral("Banco"), {{QStringLiteral("COD_BANCO"), QStringLiteral("00000104")}},
               {{QStringLiteral("NUMERO"), QStringLiteral("104")}, {QStringLiteral("AGENCIA"), QStringLiteral("0456")},
                {QStringLiteral("NOME"), QStringLiteral("CAIXA REGIONAL")},
                {QStringLiteral("NOMEAGENCI"), QStringLiteral("SETOR SUL")}, {QStringLiteral("CIDADE"), QStringLiteral("ANÁPOLIS")},
                {QStringLiteral("ESTADO"), QStringLiteral("GO")}, {QStringLiteral("BCO_CONTA"), QStringLiteral("55001")}});
}

bool instalacaoExiste()
{
    try {
        return plat::Database(plat::installDir()).tableExists(QStringLiteral("empresaFOLHA")) &&
               plat::Database(pastaLogin()).tableExists(QStringLiteral("Usuarios"));
    } catch (const std::exception&) {
        return false;
    }
}

// The setting that puts the installation folder (login folder, company list, enterprise
// database) and the companies' folders on the server; written before any table is opened.
void escreveServidor(const QString& conexao)
{
    // The password belongs in libpq's password file, never in a setting file.
    static const QRegularExpression senha(QStringLiteral("(^|\\s)password\\s*=|://[^/@]*:[^/@]*@"),
                                          QRegularExpression::CaseInsensitiveOption);
    if (senha.match(conexao).hasMatch())
        throw std::runtime_error("--servidor: the connection string must not hold the password; put it in ~/.pgpass");
    plat::forceDirectories(plat::programDir());
    plat::IniFile ini(plat::programDir() + QStringLiteral("Servidor.ini"));
    ini.setDeferred(true);
    ini.writeString(QStringLiteral("Servidor"), QStringLiteral("Conexao"), conexao);
    ini.writeString(QStringLiteral("Servidor"), QStringLiteral("Pastas"),
                    QStringLiteral("E:\\FOLHA\\;") + plat::installDir());
    ini.flush();
}

void criaEstacao(const QString& conexao, const QString& papelConsole)
{
    escreveServidor(conexao);
    // The SQL console's role, as every workstation names it (README, "The SQL console's role").
    plat::IniFile ini(plat::programDir() + QStringLiteral("Servidor.ini"));
    ini.writeString(QStringLiteral("Servidor"), QStringLiteral("UsuarioConsole"), papelConsole);
    escreveIni();
    // Each server folder is a folder on the workstation too, for its other files.
    for (const QString& p : {pastaLogin(), pastaTovian(), pastaEmpresa(1), pastaEmpresa(2)}) plat::forceDirectories(p);
    plat::forceDirectories(QStringLiteral("c:\\CAIXA\\GRRF\\"));
    plat::forceDirectories(QStringLiteral("C:\\StruTmpFolha"));
}

Resultado criaInstalacao(const Opcoes& op)
{
    Resultado r;
    if (!op.servidor.isEmpty()) escreveServidor(op.servidor);
    escreveIni();
    plat::forceDirectories(pastaTovian());
    criaLogin(op, r);
    criaListaEmpresas();
    criaBancosEmpresa();
    criaEmpresa(1);
    criaEmpresa(2);
    criaDadosSefip(1);
    criaDadosSefip(2);
    const QDate hoje = plat::today();
    criaResponsavelGrrf(pastaEmpresa(1));
    criaCasos(pastaEmpresa(1), QDate(hoje.year(), hoje.month(), 1));
    plat::forceDirectories(QStringLiteral("c:\\CAIXA\\GRRF\\"));
    // Datrella's template folder: the secondary indexes come from the catalogue here, so it
    // starts empty, but a conversion with the default options needs it.
    plat::forceDirectories(QStringLiteral("C:\\StruTmpFolha"));
    return r;
}

} // namespace demo
