/*
 * Declares the table layouts as constant arrays and turns them into the definitions that creation,
 * checks and lookups use. Each array passes through campos, and tabela joins the fields with a key
 * and completed indexes. The fixed lists are built once, on first use, in function-local statics,
 * so pointers into them stay valid while the process runs. findTable searches the list of a folder
 * kind and, for monthly audit names, makes definitions on demand and keeps them in a map under a
 * mutex. A malformed type code therefore shows up as an exception when its list is first built,
 * not at compile time.
 */
#include "schema/tabelas.h"

#include <QRegularExpression>
#include <map>
#include <mutex>
#include <stdexcept>

namespace schema {
namespace {

using plat::FieldDef;
using plat::FieldType;
using plat::IndexDef;
using plat::TableDef;

// One field as the tables below write it: name, type code ("A6", "N", "S", "D", ...), display
// label (empty: the field name is shown) and display format.
struct Campo {
    const char* nome;
    const char* tipo;
    const char* rotulo = "";
    const char* formato = "";
    // Set only by the key fields of the monthly audit log. As the last member it needs label and
    // format written before it, even when both are empty.
    bool obrigatorio = false;
};

// The first letter of the type code picks the type, and tamanhoOk records whether the rest of the
// code fits that type; both kinds of error end in the one throw at the bottom.
FieldDef campo(const Campo& c)
{
    FieldDef f;
    f.name = QString::fromLatin1(c.nome);
    // Labels carry accents and are decoded as UTF-8; read as Latin-1, "Endereço" would come out
    // garbled. Names, type codes and formats are plain ASCII, where Latin-1 gives the same text.
    f.displayLabel = QString::fromUtf8(c.rotulo);
    f.displayFormat = QString::fromLatin1(c.formato);
    f.required = c.obrigatorio;
    const QString tipo = QString::fromLatin1(c.tipo);
    const QChar letra = tipo.isEmpty() ? QChar() : tipo.front();
    // Types other than alpha are a single letter: "N" passes and "N8" fails. The alpha branch
    // replaces this result with its own, because it needs a width.
    bool tamanhoOk = tipo.size() == 1;
    if (letra == 'A') {
        f.type = FieldType::Alpha;
        // "A40" gives 40. A bare "A" or a non-numeric width makes toInt clear the flag, and a
        // width outside 1 to 255 fails in the next step.
        f.size = tipo.mid(1).toInt(&tamanhoOk);
        tamanhoOk = tamanhoOk && f.size >= 1 && f.size <= 255;
    } else if (letra == 'N') {
        f.type = FieldType::Number;
    } else if (letra == 'S') {
        f.type = FieldType::Short;
    } else if (letra == 'I') {
        f.type = FieldType::Long;
    } else if (letra == 'D') {
        f.type = FieldType::Date;
    } else if (letra == 'T') {
        f.type = FieldType::Time;
    } else if (letra == '+') {
        f.type = FieldType::AutoInc;
    } else if (letra == 'L') {
        f.type = FieldType::Logical;
    } else {
        tamanhoOk = false;
    }
    if (!tamanhoOk)
        throw std::logic_error("bad field type " + std::string(c.tipo) + " of " + c.nome);
    return f;
}

// N is deduced from the array, so a field is added by adding a row, with no count to maintain. The
// order of the rows becomes the field order of the definition.
template <std::size_t N>
std::vector<FieldDef> campos(const Campo (&lista)[N])
{
    std::vector<FieldDef> r;
    r.reserve(N);
    for (const Campo& c : lista)
        r.push_back(campo(c));
    return r;
}

// An index as the table lists write it. The order of lideres is the sort order; the key fields
// that complete it are added by indice and need not be written.
struct Indice {
    const char* nome;
    QStringList lideres;
};

// A secondary index: the leading fields its uses rely on, then the primary-key fields not yet
// listed, so that rows with equal leading values keep one fixed order. Non-unique, ascending.
IndexDef indice(const Indice& i, const QStringList& chave)
{
    IndexDef d;
    d.name = QString::fromLatin1(i.nome);
    d.fields = i.lideres;
    // CCusto_Nome of CADFUN starts as CENTCUSTO, NOME and gains CODFUN. id_ocor_func already names
    // four of the five key fields of OCORRENC, so it gains only HCODIGO.
    for (const QString& k : chave) {
        if (!d.fields.contains(k, Qt::CaseInsensitive))
            d.fields << k;
    }
    return d;
}

// Key and index names are not checked against the fields here, so a field renamed in an array must
// also be renamed in every key and index list that uses it.
TableDef tabela(const char* nome, std::vector<FieldDef> fields, QStringList chave,
                const std::vector<Indice>& indices = {})
{
    TableDef t;
    t.name = QString::fromLatin1(nome);
    t.fields = std::move(fields);
    t.primaryKey = std::move(chave);
    // The key must be in place before this loop, since each index takes its trailing fields from
    // it.
    for (const Indice& i : indices)
        t.indexes.push_back(indice(i, t.primaryKey));
    return t;
}

// ---- Tables of a company data folder ----

const Campo camposCADFUN[] = {
    {"CODFUN", "A6", "Codigo"},
    {"NOME", "A40", "Nome"},
    {"ENDERECO", "A40", "Endereço"},
    {"CIDADE", "A20", "Cidade"},
    {"BAIRRO", "A25", "Bairro"},
    {"UF", "A2", "Uf"},
    {"CEP", "A8", "Cep"},
    {"CART_PONT", "N", "Cartão Ponto"},
    {"NR_PIS", "N", "PIS"},
    {"NR_CPF", "N", "CPF"},
    {"VLR_SALAR", "N", "Valor Salário"},
    {"COBERTURA", "N", "Cobertura"},
    {"ARREDOND", "N", "Arredondamento"},
    {"DIAS_FER", "N", "Dias Férias"},
    {"CARGO", "S", "", "000"},
    {"SAL_FAM", "S", "Salário Família", "000"},
    {"INSALUBRE", "S", "Insalubre", "000"},
    {"PERICULOS", "S", "Periculosidade"},
    {"COD_BANCO", "N", "Cod. Banco"},
    {"TIPO_CONTA", "S", "Tipo Conta"},
    {"NR_CONTA", "N", "Nro Conta"},
    {"BCO_FGTS", "N", "Bco FGTS"},
    {"DT_NASC", "D", "Data Nasc."},
    {"DT_ADMIS", "D", "Data Admissão"},
    {"DT_AFAST", "D", "Data Afastamento"},
    {"DT_OPCAO", "D", "Data Opção"},
    {"ANO_CHEG", "S", "Ano Chegada"},
    {"NACIONAL", "S", "Nacional"},
    {"NR_CART", "N", "Cart. Trabalho"},
    {"SERIE", "N", "Série"},
    {"SIGLA", "A2", "Sigla"},
    {"INSTRUCAO", "S", "Instrução"},
    {"HR_SEMAN", "S", "Hr Semana"},
    {"TIPO_PAG", "S", "Tipo Pag"},
    {"CONDICAO", "S", "Condição"},
    {"CALCULO", "S", "Calculo"},
    {"CAUS_RESC", "A2", "Causa Rescisão"},
    {"CALC_FLAG", "S", "Calc Flag"},
    {"PERC_ADI", "N", "% Adicional"},
    {"AD_QUINZ", "S", "Ad Quinz"},
    {"CHEQUE", "S", "Cheque"},
    {"MAO_OBRA", "S", "Mão de Obra"},
    {"DEPENDEN", "S", "Dependente"},
    {"APOSENT", "S", "Aposentado"},
    {"VINCULO", "S", "Vinculo"},
    {"CBO", "N", "Cbo"},
    {"CENTCUSTO", "A10", "Centro de Custo"},
    {"QTD_QUIN", "S", "Qtd Quinzena"},
    {"DT_INIFERI", "D", "Data Inicio Férias"},
    {"DT_FINFERI", "D", "Data Fim Férias"},
    {"DT_IGOZFER", "D", "Data Inicio Goza Férias"},
    {"DT_FGOZFER", "D", "Data Fim Goza Férias"},
    {"COD_ADMISS", "A2", "Codigo Adimssão"},
    {"SEXO", "A1", "Sexo"},
    {"RG", "A10"},
    {"FLAG_13I", "A1", "Flag 13º I"},
    {"FLAG_13", "A1", "Flag 13º"},
    {"FLAG_AVISO", "A1", "Flag Aviso"},
    {"FLAG_FERVC", "A1", "Flag Férias Vencidas"},
    {"FLAG_FERPR", "A1", "Flag Ferias Prorrog"},
    {"VLR_FGTSBA", "N", "Valor FGTS Base"},
    {"EST_CIVIL", "A1", "Estado Civil"},
    {"FONE", "A15", "Fone"},
    {"NOMEPAI", "A35", "Nome Pai"},
    {"NOMEMAE", "A35", "Nome Mãe"},
    {"COD_SIND", "S", "", "000"},
    {"CIDADE_NAS", "A20", "Cidade Nascimento"},
    {"TIT_ELEI", "A12", "Titulo Eleitor"},
    {"SECAO_ELEI", "A3", "Seção Eleitoral"},
    {"ZONA_ELEI", "A4", "Zona Eleitoral"},
    {"CART_RESER", "A12", "Cart. Reservista"},
    {"SERI_RESER", "A5", "Série Reservista"},
    {"CATE_RESER", "A6", "Cat. Reservista"},
    {"CART_MENOR", "A12", "Cart. Menor"},
    {"NR_IDENTID", "A10", "Nro Identidade"},
    {"UF_NASC", "A2", "Uf Nascimento"},
    {"DT_FIMFERI", "D", "Data Fim Férias"},
    {"CTA_FGTS", "N", "Cta FGTS"},
    {"COND_ANT", "S", "Codigo Anterior"},
    {"DT_IABOFER", "D", "Data Inicio Abono Férias"},
    {"DT_FABOFER", "D", "Data Fim Abono Férias"},
    {"COD_DISSID", "S", "Codigo Dissidio", "000"},
    {"CONTABIL", "A2", "Contabil"},
    {"DT_QUIN", "D", "Data Quinzena"},
    {"NR_INSS", "A11", "Nro INSS"},
    {"CLAS_INSS", "A2", "Classe INSS"},
    {"VLRCONTINS", "N", "Valor Contins"},
    {"TEMP", "N", "Temp"},
    {"MEIO_DIA", "A1", "Meio Dia"},
    {"DT_RETORNO", "D", "Data Retorno"},
    {"COD_LINHA1", "A3", "Codigo Linha 1"},
    {"COD_LINHA2", "A3", "Codigo Linha 2"},
    {"QTD_LINHA1", "S", "Qtd Linha 1"},
    {"QTD_LINHA2", "S", "Qtd Linha 2"},
    {"FLAG_SALDO", "A1", "Flag Saldo"},
    {"TIPO_ENIO", "A1", "Tipo Qunquênio"},
    {"RACACOR", "A1", "Raça / Cor"},
    {"QTD_PLANTA", "S", "Qtd Plant"},
    {"BASE_ENIO", "A1", "Base Quinquênio"},
    {"COD_PLANTA", "A3", "Cod Planta"},
    {"ALT_CADAST", "A3", "Alt Cadastro"},
    {"CAUS_RETOR", "A2", "Causa Retorno"},
    {"DEFICIENTE", "A1", "Deficiente"},
    {"INFSEFIPAN", "A1", "Inf Sefip An"},
    {"CTABCOPAG", "A10", "Conta Pag. Banco"},
    {"HISTO1", "S", "Histo 1", "000"},
    {"HISTO2", "S", "Histo 2", "000"},
    {"HISTO3", "S", "Histo 3", "000"},
    {"HISTO4", "S", "Histo 4", "000"},
    {"HISTO5", "S", "Histo 5", "000"},
    {"COD_TOMAD", "S", "", "000"},
    {"DVSERIECAR", "A1", "Digito Verificador Série Cart. Trab"},
    {"CART_MOTOR", "A11", "Cart. Motorista"},
    {"CATE_MOTOR", "A2", "Categoria Cart. Motorista"},
    {"VALI_MOTOR", "D", "Data Validade Cart. Motorista"},
    {"CP_EMISSAO", "D", "CP Emissão"},
    {"CI_EMISSAO", "D", "CI Emissão"},
    {"CI_ORGAO", "A6", "CI Orgão"},
    {"CI_ESTADO", "A2", "CI Estado"},
};

// CODFUN has the width of CADFUN's key, so both hold the same six-character code. NUMERO tells the
// dependents of one employee apart and completes the key.
const Campo camposDEPENDE[] = {
    {"CODFUN", "A6", "Funcionario"},
    {"NUMERO", "A2", "Numero"},
    {"NOME_DEPEN", "A40", "Nome Dependente"},
    {"DT_NASC", "D", "Data Nascimento"},
    {"ANOS_IRPF", "S", "Anos IRPF"},
};

// DATA belongs to the key, so an employee can have the same leave code on several dates but not
// twice on one. CAUS_RESC is two characters wide because a one-letter movement code is stored with
// a trailing blank, as "J ".
const Campo camposAFASTFUN[] = {
    {"CODFUN", "A6", "Codigo Funcionário"},
    {"HCODIGO", "A3", "Historico"},
    {"DATA", "D", "Data"},
    {"CAUS_RESC", "A2", "Causa Rescisão"},
};

// HCODIGO is a leave code here, the one AFASTFUN refers to. HISTFP uses the same field name for
// item codes, so the name alone does not tell the kind; the table must be known too.
const Campo camposHISTAFAS[] = {
    {"HCODIGO", "A3", "Codigo"},
    {"HNOME", "A30", "Nome"},
    {"CALC13", "A1", "Calcula 13º"},
    {"CALCFERIAS", "A1", "Calcula Ferias"},
    {"CALCNORMAL", "A1", "Calc. Normal"},
    {"CODIGORAIS", "A2", "Codigo RAIS"},
    {"TIPO", "A1", "Tipo"},
};

// COD_CARGOS is text with leading zeros, while CARGO in CADFUN is a short integer: 7 there names
// "007" here, and codigoDoCampoS makes the conversion.
const Campo camposCARGOS[] = {
    {"COD_CARGOS", "A3", "Codigo"},
    {"NOME_CARGO", "A40", "Nome"},
    {"PERC_APOSE", "S", "% Aposentadoria"},
    {"COD_OCORRE", "A2", "Ocorrencia"},
};

// The key's ten characters match CENTCUSTO in CADFUN and OCORRENC and the key of CUSTOFP; a change
// of width has to reach all of them.
const Campo camposCENTCUST[] = {
    {"COD_CCUSTO", "A10", "Codigo"},
    {"DESC_CUSTO", "A35", "Descrição"},
};

// COD_SIND is text here but a short integer under the same name in CADFUN, so the two cannot be
// compared without conversion.
const Campo camposSINDICAT[] = {
    {"COD_SIND", "A3", "Codigo"},
    {"NOME_SIND", "A60", "Nome"},
    {"CNPJ", "A14", "Cnpj"},
};

// TIPO says what the number in CGC is: "1" for a CNPJ, "2" for a CEI. As with COD_SIND, COD_TOMAD
// is text here and a short integer in CADFUN.
const Campo camposTOMADOR[] = {
    {"COD_TOMAD", "A3", "Codigo"},
    {"NOME", "A40", "Nome"},
    {"ENDERECO", "A50", "Endereço"},
    {"CIDADE", "A20", "Cidade"},
    {"BAIRRO", "A20", "Bairro"},
    {"UF", "A2", "Uf"},
    {"CEP", "A8", "Cep"},
    {"TIPO", "A1", "Tipo"},
    {"CGC", "A14", "Cnpj"},
    {"OBSERVACAO", "A70", "Observação"},
    {"RETENCAO", "N", "Retenção"},
    {"FATURAS", "N", "Faturas"},
};

// TOMADOR is the three-character code that TOMADOR has as COD_TOMAD. PIS is text, whereas NR_PIS
// in CADFUN is a number that cannot keep leading zeros, so a match between them needs one side
// converted.
const Campo camposFUNTOMAD[] = {
    {"ANOMES", "A6", "Ano / Mês"},
    {"CODFUN", "A6", "Codigo Funcionario"},
    {"TOMADOR", "A3", "Tomador"},
    {"VALOR", "N", "Valor"},
    {"VALOR13", "N", "Valor 13º"},
    {"PIS", "A11", "Pis"},
    {"VALORAFAST", "N", "Valor Afast."},
};

// CADFUN refers to CODIGO through COD_LINHA1 and COD_LINHA2, which are text of the same width, so
// no conversion from a number is needed here.
const Campo camposLINHA[] = {
    {"CODIGO", "A3", "Codigo"},
    {"NOME", "A30", "Nome"},
    {"VALOR", "N", "Valor"},
};

// CALC_LEI is the one number field of this table that formatoGrade does not list, so grids show it
// without the two-decimal format of the hours.
const Campo camposPLANTOES[] = {
    {"COD_PLANTA", "A3", "Codigo"},
    {"NOME", "A30", "Nome"},
    {"HRS_NORMA", "N", "Horas Normais"},
    {"ADIC_NOT", "N", "Adic. Noturno 40%"},
    {"EXTRA_50", "N", "Nro Hrs Extras 50%"},
    {"EXTRA_100", "N", "Nro Hrs Extras 100%"},
    {"N40_EXT50", "N", "Hrs 40% Not 50%"},
    {"N40_EXT100", "N", "Hrs 40% Not 100%"},
    {"HRS_REDUC", "N", "Nro Horas Redução Not"},
    {"HRS_PLANTA", "N", "Total Hrs Plantão"},
    {"CALC_LEI", "N", "Calc Lei 3999"},
};

// The key runs from the year down to the shift kind, so repeated shifts of one kind in a payroll
// are counted in QUANTIDADE instead of taking a row each.
const Campo camposMOVPLANT[] = {
    {"PLANT_ANO", "A4", "Ano"},
    {"PLANT_MES", "A2", "Mês"},
    {"TIPOFOLHA", "A1", "Tipo Folha"},
    {"CODFUN", "A6", "Codigo Funcionario"},
    {"COD_PLANTA", "A3", "Codigo Plantão"},
    {"QUANTIDADE", "N", "Quantidade"},
    {"FLAG", "A1", "Flag"},
};

// HPERC and HFLAGPER are numbers among short-integer flags. The checks compare types, so declaring
// HFLAGPER like its neighbours would make them report every table stored with the number type.
const Campo camposHISTFP[] = {
    {"HCODIGO", "A3", "Codigo"},
    {"HNOME", "A30", "Descrição"},
    {"HFLAGINS13", "S", "Flag 13º"},
    {"HFLAGINSF", "S", "Flag Insalubr. Férias"},
    {"HFLAGINSN", "S", "Flag Insalub. Normal"},
    {"HFLAGREAD", "S", "Reflexo Ad"},
    {"HFLAGRE100", "S", "Reflexo 100"},
    {"HFLAGRE70", "S", "Reflexo 70"},
    {"HFLAGRE60", "S", "Reflexo 60"},
    {"HFLAGRE50", "S", "Reflexo 50"},
    {"HFLAGFEN", "S", "Férias Normal"},
    {"HFLAGFEV", "S", "Férias Vencidas"},
    {"HFLAGFEP", "S", "Férias Proporcionais"},
    {"HFLAG13N", "S", "Flag 13º Normal"},
    {"HFLAG13I", "S", "13º Av. Prev"},
    {"HFLAGINPS", "S", "Flag INPS"},
    {"HFLAGIRRF", "S", "Flag IRPF"},
    {"HFLAGFGTS", "S", "Flag FGTS"},
    {"HFLAGINS", "S", "Flag INSS"},
    {"HFLAGMED", "S"},
    {"HPERC", "N", "Percentual"},
    {"HPRODESC", "S", "Prov. Desc"},
    {"HPARAMETRO", "S", "Parametro"},
    {"HACUMNOR", "S", "Flag Acum Normal"},
    {"HACUM13", "S", "Flag Acum 13º"},
    {"HACUMFEV", "S", "Flag Acum Fev"},
    {"HACUMBSIR", "S", "Flag Acum Bs Ir"},
    {"HACUMIRRF", "S", "Flag Acumula IRPF"},
    {"HFLAGPER", "N", "Flag Periculosidade"},
};

// FCODIGO is one of the fixed roles and FHISTORICO the item code the company chose for it. An
// FHISTORICO that sorts below "001", an empty one included, counts as not configured.
const Campo camposFIXAOCOR[] = {
    {"FCODIGO", "A3", "Codigo"},
    {"FDESCRICAO", "A40", "Descrição"},
    {"FHISTORICO", "A3", "Histórico"},
    {"FVALOR", "N", "Valor"},
};

// COD_TABELA sorts as text, not by number: "31" comes after "021" because its first character is
// higher. The bracket groups rely on this order, and what a column means depends on the row's
// group.
const Campo camposTABELAS[] = {
    {"COD_TABELA", "A3", "Codigo"},
    {"COL1_TAB", "N", "Coluna 1"},
    {"COL2_TAB", "N", "Coluna 2"},
    {"COL3_TAB", "N", "Coluna 3"},
    {"COL4_TAB", "N", "Coluna 4"},
};

// The key allows one row per period, payroll type, item and employee, so a second amount for the
// same item cannot stand as a row of its own. FLAG holds "*" in rows written by a calculation.
const Campo camposOCORRENC[] = {
    {"OCORRANO", "A4", "Ano"},
    {"OCORRMES", "A2", "Mês"},
    {"TIPOFOLHA", "A1", "Tipo Folha"},
    {"HCODIGO", "A3", "Historico"},
    {"CODFUN", "A6", "Cod Func"},
    {"REFER", "N", "Refer"},
    {"VALOR", "N", "Valor"},
    {"CENTCUSTO", "A10", "Centro de Custo"},
    {"FLAG", "A1", "Flag"},
    {"DT_INIFERI", "D", "Data Ini Ferias"},
    {"DT_FINFERI", "D", "Data Fim Férias"},
    {"DT_IGOZFER", "D", "Data Inicio Goza Ferias"},
    {"DT_FGOZFER", "D", "Data Fim Goza Ferias"},
    {"DT_IABOFER", "D", "Data Inicio Abono Ferias"},
    {"DT_FABOFER", "D", "Data Fim Abono Ferias"},
};

// Several fields are modes that codigos.h interprets: TIPO_FOL "E" leaves the branch out of the
// statutory files, TIPOASS 0 selects the fixed amount in V_ASSOCIAC, TIPODIS acts when above 0,
// and TIPO_COM when it is 1.
const Campo camposFILIAL[] = {
    {"CODIGO", "A3", "Codigo"},
    {"NOME", "A40", "Nome"},
    {"FIL_FONE", "A11", "Fone"},
    {"FIL_FAX", "A11", "Fax"},
    {"FIL_ENDERE", "A40", "Endereço"},
    {"FIL_NUMERO", "N", "Numero"},
    {"FIL_CIDADE", "A20", "Cidade"},
    {"FIL_BAIRRO", "A17", "Bairro"},
    {"FIL_ESTADO", "A2", "Uf"},
    {"FIL_CEP", "A8", "Cep"},
    {"CGC", "A14", "Cnpj"},
    {"INSCEST", "A16", "Insc. Estadual"},
    {"HORAS_MES", "N", "Horas Mês"},
    {"HORAS_DESC", "N", "Horas Desc."},
    {"TETO_INSS", "N", "Teto Inss"},
    {"V_ASSOCIAC", "N", "V Associac"},
    {"DATA_FOLHA", "D", "Data Folha"},
    {"TIPO_FOL", "A1", "Tipo Folha"},
    {"VLR_MINIMO", "N", "Valor Mínimo"},
    {"FVALOR", "N", "Arredonda"},
    {"COMIS_PVE", "A1"},
    {"MFOL", "A10"},
    {"BCOAGFGTS", "A8", "Banco Ag. Fgts"},
    {"HISTAUXNAT", "A3", "Hist Aux. Natal"},
    {"HISTSALMAT", "A3", "Hist. Sal. Maternidade"},
    {"PER_GRPS17", "N", "% Empresa GPS"},
    {"PER_GRPS18", "N", "% Terceiro GPS"},
    {"COD_GRPS18", "A4"},
    {"COD_SAT", "A7", "Cod Sat"},
    {"COD_FPAS", "A3", "Cod FPAS"},
    {"CODEMPFGTS", "N", "Cod FGTS"},
    {"FATMODNF", "S"},
    {"COD_CNAE", "N", "Cnae"},
    {"TIPOQUI", "S", "Tipo Quin"},
    {"TIPOASS", "S", "Tipo Asso"},
    {"TIPODIS", "S", "Tipo Diss"},
    {"DATAPROCES", "D"},
    {"SIMPLES", "A1", "Simples"},
    {"DIRETORIO", "A20"},
    {"FIL_CONT", "A1"},
    {"COD_PAGA", "A4", "Cod Paga Inss"},
    {"TIPO_COM", "S", "Tipo Comissão"},
    {"COD_CIDADE", "A8", "Cod Cidade"},
    {"PER_PROLAB", "N", "% Prolab"},
    {"FIL_ALTEND", "A1", "Alteração Endereço"},
    {"FIL_ALTCNA", "A1", "Alteração Cnae"},
    {"PER_FILANT", "N", "% Filantropia"},
    {"USA_PLANTO", "A1"},
    {"COD_RFGTS", "A3"},
    {"BASE", "D"},
    {"MODALIDADE", "A1", "Modalidade"},
    {"INDICE_FAP", "N"},
};

// TIPO qualifies CGC in the same way as in TOMADOR, with "1" for a CNPJ and "2" for a CEI.
const Campo camposRESPONSA[] = {
    {"COD_RES", "A3", "Código"},
    {"NOME", "A30", "Nome"},
    {"ENDERECO", "A50", "Endereço"},
    {"NUMERO", "N", "Numero"},
    {"COMPLEMENT", "A20", "Complemento"},
    {"CIDADE", "A20", "Cidade"},
    {"BAIRRO", "A20", "Bairro"},
    {"UF", "A2", "Uf"},
    {"CEP", "A8", "Cep"},
    {"DDDFONE", "A4", "DDD Fone"},
    {"FONE", "A8", "Fone"},
    {"TIPO", "A1", "Tipo"},
    {"CGC", "A14", "Cnpj"},
    {"CONTATO", "A20", "Contato"},
    {"E_MAIL", "A60", "Email"},
    {"COD_CIDADE", "A8", "Cidade"},
    {"DDDFAX", "A4", "DDD Fax"},
    {"FAX", "A8", "Fax"},
};

// Two definitions share this array: BANCO of the company folder, without a key, and Banco of the
// audit folder, keyed on COD_BANCO. A field changed here changes in both.
const Campo camposBANCO[] = {
    {"COD_BANCO", "A8", "Cod Banco"},
    {"NUMERO", "A3", "Numero"},
    {"AGENCIA", "A5", "Agência"},
    {"NOME", "A35", "Nome"},
    {"NOMEAGENCI", "A35", "Nome Agência"},
    {"ENDERECO", "A40", "Endereço"},
    {"CIDADE", "A20", "Cidade"},
    {"ESTADO", "A2", "Estado"},
    {"CEP", "A8", "Cep"},
    {"ABREV", "A12", "Abrev"},
    {"BCO_CONTA", "A6", "Conta"},
    {"DIA_ACREC", "S", "Dias Acresc."},
    {"INIARQREM", "A3", "Ini Arq Rem"},
    {"TDOC_COD", "A6", "Tipo Doc"},
    {"NSA", "N", "Nsa"},
};

// Holds the same names and types as camposGRRF, but the tables differ: grrf has CGC as its key,
// while SEFIP is declared without one.
const Campo camposSEFIP[] = {
    {"CGC", "A14", "Cnpj"},
    {"NOME", "A40", "Nome"},
    {"TIPO", "A1", "Tipo"},
};

const Campo camposGRRF[] = {
    {"CGC", "A14"},
    {"NOME", "A40"},
    {"TIPO", "A1"},
};
// The system reads only COD_CCUSTO (the key), Cod_Nome (an integer printed with three digits)
// and Nome_cc; the key takes the width of CENTCUST's and the name that of its description.
const Campo camposCUSTOFP[] = {
    {"COD_CCUSTO", "A10"},
    {"Cod_Nome", "S", "", "000"},
    {"Nome_cc", "A35"},
};

std::vector<TableDef> criaTabelasEmpresa()
{
    std::vector<TableDef> t;
    // NOMEFUNCIONARIO and NomeFunc both sort by NOME and then CODFUN. They stay separate entries
    // because an index is looked up by name, and findIndex returns null for a name that is not
    // declared.
    t.push_back(tabela("CADFUN", campos(camposCADFUN), {"CODFUN"},
                       {{"NOMEFUNCIONARIO", {"NOME"}},
                        {"CCusto_Nome", {"CENTCUSTO", "NOME"}},
                        {"NomeFunc", {"NOME"}},
                        {"Cargo", {"CARGO"}},
                        {"Pis_DataAdmis", {"NR_PIS", "DT_ADMIS"}}}));
    t.push_back(tabela("DEPENDE", campos(camposDEPENDE), {"CODFUN", "NUMERO"}));
    t.push_back(tabela("AFASTFUN", campos(camposAFASTFUN), {"CODFUN", "HCODIGO", "DATA"}));
    t.push_back(tabela("HISTAFAS", campos(camposHISTAFAS), {"HCODIGO"}, {{"NOME", {"HNOME"}}}));
    t.push_back(tabela("CARGOS", campos(camposCARGOS), {"COD_CARGOS"},
                       {{"NOMECARGOS", {"NOME_CARGO"}}}));
    t.push_back(tabela("CENTCUST", campos(camposCENTCUST), {"COD_CCUSTO"},
                       {{"DESCRICAODOCENTRODECUSTO", {"DESC_CUSTO"}}}));
    t.push_back(tabela("SINDICAT", campos(camposSINDICAT), {"COD_SIND"},
                       {{"NOMEDOSINDICATO", {"NOME_SIND"}}}));
    // Tipo_cgc ends up as TIPO, CGC, COD_TOMAD, so rows with the same inscription keep the order
    // of their codes.
    t.push_back(tabela("TOMADOR", campos(camposTOMADOR), {"COD_TOMAD"},
                       {{"NOMETOMADOR", {"NOME"}}, {"Tipo_cgc", {"TIPO", "CGC"}}}));
    // CODFUN is the only key field the index does not name, so it becomes ANOMES, TOMADOR, PIS,
    // CODFUN.
    t.push_back(tabela("FUNTOMAD", campos(camposFUNTOMAD), {"ANOMES", "CODFUN", "TOMADOR"},
                       {{"AnoMes_Tomad_Pis", {"ANOMES", "TOMADOR", "PIS"}}}));
    t.push_back(tabela("LINHA", campos(camposLINHA), {"CODIGO"}, {{"NOMEDELINHA", {"NOME"}}}));
    t.push_back(tabela("PLANTOES", campos(camposPLANTOES), {"COD_PLANTA"},
                       {{"NomePlantao", {"NOME"}}}));
    t.push_back(tabela("MOVPLANT", campos(camposMOVPLANT),
                       {"PLANT_ANO", "PLANT_MES", "TIPOFOLHA", "CODFUN", "COD_PLANTA"}));
    t.push_back(tabela("HISTFP", campos(camposHISTFP), {"HCODIGO"},
                       {{"NomeHistorico", {"HNOME"}}}));
    t.push_back(tabela("FIXAOCOR", campos(camposFIXAOCOR), {"FCODIGO"}));
    t.push_back(tabela("TABELAS", campos(camposTABELAS), {"COD_TABELA"}));
    // The window walks over past months position on type, employee and item, then year and
    // month: "id_ocor_func2" keeps that order for the averages, the payslip and the statutory
    // files. (Folders made before hold a copy of it, "id_ocor_hcod", which the table check
    // removes: each copy costs every write of the table.)
    // SEFIP reads a few items over the whole year: "id_ocor_ano_hcod" holds every field it
    // reads, so it reads only those rows and never the table's.
    t.push_back(tabela("OCORRENC", campos(camposOCORRENC),
                       {"OCORRANO", "OCORRMES", "TIPOFOLHA", "HCODIGO", "CODFUN"},
                       {{"id_ocor_func", {"OCORRANO", "OCORRMES", "TIPOFOLHA", "CODFUN"}},
                        {"id_ocor_func2", {"CODFUN", "TIPOFOLHA", "HCODIGO", "OCORRANO", "OCORRMES"}},
                        {"id_ocor_ano_hcod", {"OCORRANO", "HCODIGO", "OCORRMES", "TIPOFOLHA", "CODFUN", "VALOR"}}}));
    t.push_back(tabela("FILIAL", campos(camposFILIAL), {"CODIGO"}));
    t.push_back(tabela("RESPONSA", campos(camposRESPONSA), {"COD_RES"}));
    // An empty key means nothing in the definition keeps two equal rows apart; SEFIP below is
    // declared the same way.
    t.push_back(tabela("BANCO", campos(camposBANCO), {}));
    t.push_back(tabela("SEFIP", campos(camposSEFIP), {}));
    // The index already contains CGC, the whole key, so indice adds nothing to it.
    t.push_back(tabela("grrf", campos(camposGRRF), {"CGC"}, {{"id_Tipo_Cgc", {"TIPO", "CGC"}}}));
    t.push_back(tabela("CUSTOFP", campos(camposCUSTOFP), {"COD_CCUSTO"},
                       {{"NOME CUSTO", {"Nome_cc"}}}));
    return t;
}

// ---- The company list ----

const Campo camposEmpresaFolha[] = {
    {"Codigo", "S"},
    {"Nome", "A30"},
    {"Diretorio", "A60"},
};

// ---- The login folder ----
// The outside tools that maintain these tables fix their full layout; the fields below are
// those the login and the permission service read, with types that hold what they compare.

const Campo camposUsuarios[] = {
    {"Codigo", "A6"},
    {"Nome", "A35"},
    {"Senha", "A8"},
    {"Nivel", "A3"},
    {"Loja", "S"},
    {"AssinaturaEmail", "A20"},
    {"Ativo", "A1"},
};

// Both fields form the key, so a user has at most one row for each company.
const Campo camposUsuariosPorEmpresa[] = {
    {"Usuario", "A6"},
    {"Empresa", "I"},
};

// CodFilGrupo is compared with the branch code as a number.
const Campo camposGruposPorUsuario[] = {
    {"CodFilGrupo", "I"},
    {"CodGrupo", "I"},
    {"CodUsuario", "A6"},
};

// The key is the group and the number in Permissao; the name and description are plain data of the
// row and do not identify it.
const Campo camposPermissoesPorGrupo[] = {
    {"CodGrupoUsuario", "I"},
    {"Permissao", "I"},
    {"NomePermissao", "A60"},
    {"DescPermissao", "A100"},
};

// CodigoGrupo is a long integer, like CodGrupo in GruposPorUsuario and CodGrupoUsuario in
// PermissoesPorGrupo.
const Campo camposGruposUsuarios[] = {
    {"CodigoGrupo", "I"},
    {"DescGrupo", "A40"},
    {"Ativo", "A1"},
};

// This table is keyed on the name and holds no number. NomePermissao has the same width as in
// PermissoesPorGrupo, so a name that fits one table fits the other.
const Campo camposPermissoes[] = {
    {"NomePermissao", "A60"},
    {"DescPermissao", "A100"},
};

std::vector<TableDef> criaTabelasLogin()
{
    std::vector<TableDef> t;
    t.push_back(tabela("Usuarios", campos(camposUsuarios), {"Codigo"}));
    t.push_back(tabela("UsuariosPorEmpresa", campos(camposUsuariosPorEmpresa),
                       {"Usuario", "Empresa"}));
    t.push_back(tabela("GruposPorUsuario", campos(camposGruposPorUsuario),
                       {"CodFilGrupo", "CodGrupo", "CodUsuario"}));
    t.push_back(tabela("PermissoesPorGrupo", campos(camposPermissoesPorGrupo),
                       {"CodGrupoUsuario", "Permissao"}));
    t.push_back(tabela("GruposUsuarios", campos(camposGruposUsuarios), {"CodigoGrupo"}));
    t.push_back(tabela("permissoes", campos(camposPermissoes), {"NomePermissao"}));
    return t;
}

// ---- The audit tables ----

const Campo camposLogSys[] = {
    {"Filial", "I", "", "", true},
    {"Data", "D", "", "", true},
    {"Hora", "T", "", "", true},
    {"Janela", "A60", "", "", true},
    {"Acao", "A1", "", "", true},
    {"Usuario", "A6", "", "", true},
    {"AutoInc", "+", "", "", true},
    {"Tabela", "A30"},
    {"Log", "A250"},
};

const Campo camposLogSysTipos[] = {
    {"Tipo", "A1"},
    {"Campo", "A60"},
};

// Month 3 of 2024 gives "LogSys_03_2024". The zero filling has to agree with the pattern in
// logSysPorNome, which accepts exactly two and four digits.
QString nomeLogSys(int mes, int ano)
{
    return QStringLiteral("LogSys_%1_%2")
        .arg(mes, 2, 10, QLatin1Char('0'))
        .arg(ano, 4, 10, QLatin1Char('0'));
}

TableDef defLogSys(int mes, int ano)
{
    // AutoInc closes the key, so entries that agree in all the fields before it still stay apart.
    TableDef t = tabela("", campos(camposLogSys),
                        {"Filial", "Data", "Hora", "Janela", "Acao", "Usuario", "AutoInc"});
    // The name is set afterwards because tabela takes a C string, while this one is composed at
    // run time.
    t.name = nomeLogSys(mes, ano);
    return t;
}

// Monthly audit definitions handed out by findTable stay alive for the process.
const TableDef* logSysPorNome(const QString& nome)
{
    // The anchors make the whole name match, so "LogSys_Tipos" is not taken for a month. Letter
    // case is free in the request, but the definition returned carries the spelling of nomeLogSys.
    static const QRegularExpression padrao(QStringLiteral("^LogSys_(\\d\\d)_(\\d\\d\\d\\d)$"),
                                           QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = padrao.match(nome);
    if (!m.hasMatch())
        return nullptr;
    const int mes = m.captured(1).toInt();
    const int ano = m.captured(2).toInt();
    // Two digits also match 00 and 13 to 99, which name no month.
    if (mes < 1 || mes > 12)
        return nullptr;
    // The lock covers both the search and the filling, so two threads asking for the same new
    // month cannot change the map at once or see a half-filled definition.
    static std::mutex trava;
    // A std::map does not move its elements when others are added, which keeps the pointers handed
    // out earlier valid; a vector could relocate them as it grows.
    static std::map<int, TableDef> feitas;
    std::lock_guard<std::mutex> guard(trava);
    // Year 2024 and month 3 give the key 202403, unique per month. An existing entry comes back
    // untouched with nova false, so each definition is filled at its first request only.
    auto [it, nova] = feitas.try_emplace(ano * 100 + mes);
    if (nova)
        it->second = defLogSys(mes, ano);
    return &it->second;
}

// The element of a list of definitions whose name matches, letter case ignored.
template <typename Def>
const Def* porNome(const std::vector<Def>& lista, const QString& nome)
{
    // A linear scan in which the first match wins. The pointer refers into the list itself and
    // lasts only as long as the list does, unchanged.
    for (const Def& d : lista) {
        if (d.name.compare(nome, Qt::CaseInsensitive) == 0)
            return &d;
    }
    return nullptr;
}

} // namespace

// The language guarantees that the static is initialised once, even with concurrent callers. If
// the build throws, the static stays uninitialised and the next call tries again.
const std::vector<TableDef>& tabelasEmpresa()
{
    static const std::vector<TableDef> t = criaTabelasEmpresa();
    return t;
}

const TableDef& tabelaEmpresaFolha()
{
    static const TableDef t = tabela("empresaFOLHA", campos(camposEmpresaFolha), {});
    return t;
}

const std::vector<TableDef>& tabelasLogin()
{
    static const std::vector<TableDef> t = criaTabelasLogin();
    return t;
}

// An invalid date has month and year 0 in Qt and gives "LogSys_00_0000", a name that findTable
// does not recognise, so callers need a valid day.
QString nomeTabelaLogSys(const QDate& dia)
{
    return nomeLogSys(dia.month(), dia.year());
}

// Returned by value because the definition depends on the month; findTable hands out a lasting one
// for the same name.
TableDef tabelaLogSys(const QDate& dia)
{
    return defLogSys(dia.month(), dia.year());
}

const TableDef& tabelaLogSysTipos()
{
    static const TableDef t = tabela("LogSys_Tipos", campos(camposLogSysTipos), {});
    return t;
}

// Uses the fields of the company folder's BANCO, with a key and an index added. The index sorts by
// NOME and then COD_BANCO.
const TableDef& tabelaBancoEmpresa()
{
    static const TableDef t = tabela("Banco", campos(camposBANCO), {"COD_BANCO"}, {{"Nome do Banco", {"NOME"}}});
    return t;
}

// Holds copies of the given day's monthly log and of the types table. Banco is not among them,
// although findTable knows it for the same folder kind, so creating tables from this list does not
// create it.
std::vector<TableDef> tabelasAuditoria(const QDate& dia)
{
    return {tabelaLogSys(dia), tabelaLogSysTipos()};
}

// Drops a single ".db" in any letter case: "CADFUN.DB" gives "CADFUN". Other names come back
// unchanged.
QString semExtensao(const QString& nome)
{
    if (nome.endsWith(QLatin1String(".db"), Qt::CaseInsensitive))
        return nome.left(nome.size() - 3);
    return nome;
}

const TableDef* findTable(const QString& nome, Pasta pasta)
{
    // Trimming comes first, because a trailing blank would hide the extension from semExtensao.
    const QString n = semExtensao(nome.trimmed());
    switch (pasta) {
    case Pasta::Empresa:
        return porNome(tabelasEmpresa(), n);
    case Pasta::Instalacao:
        return tabelaEmpresaFolha().name.compare(n, Qt::CaseInsensitive) == 0
                   ? &tabelaEmpresaFolha()
                   : nullptr;
    case Pasta::Login:
        return porNome(tabelasLogin(), n);
    case Pasta::Auditoria:
        // The two fixed names are tried before the monthly pattern, which makes and keeps a
        // definition for every valid month asked for, whether or not such a table is stored.
        if (tabelaLogSysTipos().name.compare(n, Qt::CaseInsensitive) == 0)
            return &tabelaLogSysTipos();
        if (tabelaBancoEmpresa().name.compare(n, Qt::CaseInsensitive) == 0)
            return &tabelaBancoEmpresa();
        return logSysPorNome(n);
    }
    return nullptr;
}

const TableDef* findTable(const QString& nome)
{
    // The order decides between equal names. "Banco" matches the company folder's BANCO first, so
    // its keyed definition is reached only by asking for Pasta::Auditoria. abreVerificada goes
    // through this search, but since it compares only fields and both definitions share them, its
    // result is the same.
    for (Pasta p : {Pasta::Empresa, Pasta::Instalacao, Pasta::Login, Pasta::Auditoria}) {
        if (const TableDef* t = findTable(nome, p))
            return t;
    }
    return nullptr;
}

// The pointer refers into the table passed in, so it must not be kept beyond that table's life.
// Null means the field is absent, which compara reports as a missing field.
const FieldDef* findField(const TableDef& tabela, const QString& nome)
{
    return porNome(tabela.fields, nome);
}

// The result follows the same lifetime rule as findField and is null for an undeclared index.
const IndexDef* findIndex(const TableDef& tabela, const QString& nome)
{
    return porNome(tabela.indexes, nome);
}

int proximoCodigoEmpresa(std::span<const int> codigosEmUso)
{
    // Starting from 0 makes an empty list give 1 and ignores negative codes. Gaps are not filled:
    // 1, 2 and 5 in use give 6.
    int maior = 0;
    for (int c : codigosEmUso)
        maior = std::max(maior, c);
    return maior + 1;
}

} // namespace schema
