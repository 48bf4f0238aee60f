/*
 * Pins the table catalogue of the schema to expected values: tables, fields, sizes, labels, keys,
 * indexes and the folder a table belongs to. The tests read the definitions through findTable,
 * findField, findIndex and the list functions, and no table is created on disk. Two helpers serve
 * them: one gathers pointers to the tables for the rules that hold across the catalogue, the other
 * fetches a company table by name and throws if it is absent. Fixed expectations sit beside
 * general rules, so many changes to the schema have to be repeated here.
 */
#include "platform/encoding.h"
#include "schema/tabelas.h"

#include <gtest/gtest.h>

#include <QSet>
#include <algorithm>

using plat::FieldType;
using plat::TableDef;
using schema::findField;
using schema::findIndex;
using schema::findTable;

namespace {

std::vector<const TableDef*> todasAsTabelas()
{
    // Only addresses are kept, so the schema functions must return references to lists that stay
    // alive; a list returned by value would leave these pointers dangling.
    std::vector<const TableDef*> r;
    for (const TableDef& t : schema::tabelasEmpresa())
        r.push_back(&t);
    r.push_back(&schema::tabelaEmpresaFolha());
    for (const TableDef& t : schema::tabelasLogin())
        r.push_back(&t);
    // A single month represents the audit tables here. findTable gives null for a name it does not
    // know, and EveryDefinitionIsWellFormed asserts against that before it uses an entry.
    r.push_back(findTable("LogSys_03_2012"));
    r.push_back(&schema::tabelaLogSysTipos());
    return r;
}

const TableDef& empresa(const char* nome)
{
    // The folder is fixed to Empresa, so a login table is not found here even though findTable
    // alone would know it.
    const TableDef* t = findTable(nome, schema::Pasta::Empresa);
    // A reference cannot be null, so an unknown name ends the test by an exception instead of a
    // null dereference in the caller.
    if (!t)
        throw std::runtime_error(std::string("no table ") + nome);
    return *t;
}

} // namespace

TEST(Tabelas, CompanyFolderTablesFieldCountsAndKeys)
{
    struct Caso {
        const char* nome;
        int campos;
        QStringList chave;
    };
    const std::vector<Caso> casos = {
        {"CADFUN", 119, {"CODFUN"}},
        {"DEPENDE", 5, {"CODFUN", "NUMERO"}},
        {"AFASTFUN", 4, {"CODFUN", "HCODIGO", "DATA"}},
        {"HISTAFAS", 7, {"HCODIGO"}},
        {"CARGOS", 4, {"COD_CARGOS"}},
        {"CENTCUST", 2, {"COD_CCUSTO"}},
        {"SINDICAT", 3, {"COD_SIND"}},
        {"TOMADOR", 12, {"COD_TOMAD"}},
        {"FUNTOMAD", 7, {"ANOMES", "CODFUN", "TOMADOR"}},
        {"LINHA", 3, {"CODIGO"}},
        {"PLANTOES", 11, {"COD_PLANTA"}},
        {"MOVPLANT", 7, {"PLANT_ANO", "PLANT_MES", "TIPOFOLHA", "CODFUN", "COD_PLANTA"}},
        {"HISTFP", 29, {"HCODIGO"}},
        {"FIXAOCOR", 4, {"FCODIGO"}},
        {"TABELAS", 5, {"COD_TABELA"}},
        {"OCORRENC", 15, {"OCORRANO", "OCORRMES", "TIPOFOLHA", "HCODIGO", "CODFUN"}},
        {"FILIAL", 52, {"CODIGO"}},
        {"RESPONSA", 18, {"COD_RES"}},
        {"BANCO", 15, {}},
        {"SEFIP", 3, {}},
        {"grrf", 3, {"CGC"}},
        {"CUSTOFP", 3, {"COD_CCUSTO"}},
    };
    // The cases are in catalogue order and are compared by index, so the order is pinned too. The
    // size assertion has to come first, or tabelas[i] could run past the end. Of the 22 tables,
    // BANCO and SEFIP have no key, which leaves the 20 counted below.
    const auto& tabelas = schema::tabelasEmpresa();
    ASSERT_EQ(tabelas.size(), casos.size());
    // The converter keys twenty of them.
    EXPECT_EQ(std::count_if(tabelas.begin(), tabelas.end(),
                            [](const TableDef& t) { return !t.primaryKey.isEmpty(); }),
              20);
    for (std::size_t i = 0; i < casos.size(); ++i) {
        SCOPED_TRACE(casos[i].nome);
        EXPECT_EQ(tabelas[i].name, QString::fromLatin1(casos[i].nome));
        EXPECT_EQ(int(tabelas[i].fields.size()), casos[i].campos);
        EXPECT_EQ(tabelas[i].primaryKey, casos[i].chave);
    }
}

// Rules every definition must keep for the data layer to create it: a primary key made of the
// leading fields in key order, field names unique regardless of case, index fields that exist,
// text sizes only on text fields, table names unique across the catalogue.
TEST(Tabelas, EveryDefinitionIsWellFormed)
{
    // Spans all the tables, while campos and indices below start anew for each one: two tables may
    // share a field name, as CADFUN and DEPENDE share CODFUN.
    QSet<QString> nomes;
    for (const TableDef* t : todasAsTabelas()) {
        ASSERT_NE(t, nullptr);
        SCOPED_TRACE(t->name.toStdString());
        EXPECT_FALSE(nomes.contains(t->name.toUpper()));
        nomes.insert(t->name.toUpper());
        ASSERT_FALSE(t->fields.empty());
        // The key must be the first fields in the same order: for DEPENDE, field 0 is CODFUN and
        // field 1 is NUMERO.
        for (qsizetype k = 0; k < t->primaryKey.size(); ++k)
            EXPECT_EQ(t->fields[k].name, t->primaryKey[k]);
        QSet<QString> campos;
        for (const auto& f : t->fields) {
            EXPECT_FALSE(campos.contains(f.name.toUpper())) << f.name.toStdString();
            campos.insert(f.name.toUpper());
            if (f.type == FieldType::Alpha) {
                EXPECT_GE(f.size, 1);
                EXPECT_LE(f.size, 255);
            } else {
                EXPECT_EQ(f.size, 0) << f.name.toStdString();
            }
            // A display format such as 000 is meant for number codes, so a format on any type but
            // Short fails.
            if (!f.displayFormat.isEmpty()) {
                EXPECT_EQ(f.type, FieldType::Short) << f.name.toStdString();
            }
        }
        QSet<QString> indices;
        for (const auto& i : t->indexes) {
            EXPECT_FALSE(i.name.isEmpty());
            EXPECT_FALSE(indices.contains(i.name.toUpper()));
            indices.insert(i.name.toUpper());
            for (const QString& c : i.fields)
                EXPECT_NE(findField(*t, c), nullptr) << i.name.toStdString() << " " << c.toStdString();
        }
    }
}

TEST(Tabelas, FieldsTypesAndLabelsByteExact)
{
    struct Caso {
        const char* tabela;
        const char* campo;
        FieldType tipo;
        int tamanho;
        QByteArray rotuloCp1252; // bytes as Windows-1252, so the check does not rest on this file's encoding
        const char* formato;
    };
    // Labels are split after an escape when the next letter is a hex digit: in "Ra\xe7" "a / Cor"
    // an unsplit \xe7a would be read as one escape. DT_FINFERI and DT_FIMFERI are two separate
    // fields with the same label. Where the label or format is empty here, the definition must
    // have none either.
    const std::vector<Caso> casos = {
        {"CADFUN", "CODFUN", FieldType::Alpha, 6, "Codigo", ""},
        {"CADFUN", "ENDERECO", FieldType::Alpha, 40, "Endere\xe7o", ""},
        {"CADFUN", "CARGO", FieldType::Short, 0, "", "000"},
        {"CADFUN", "COD_ADMISS", FieldType::Alpha, 2, "Codigo Adimss\xe3o", ""},
        {"CADFUN", "FLAG_13I", FieldType::Alpha, 1, "Flag 13\xba I", ""},
        {"CADFUN", "FLAG_FERPR", FieldType::Alpha, 1, "Flag Ferias Prorrog", ""},
        {"CADFUN", "DT_FINFERI", FieldType::Date, 0, "Data Fim F\xe9rias", ""},
        {"CADFUN", "DT_FIMFERI", FieldType::Date, 0, "Data Fim F\xe9rias", ""},
        {"CADFUN", "RG", FieldType::Alpha, 10, "", ""},
        {"CADFUN", "TIPO_ENIO", FieldType::Alpha, 1, "Tipo Qunqu\xeanio", ""},
        {"CADFUN", "BASE_ENIO", FieldType::Alpha, 1, "Base Quinqu\xeanio", ""},
        {"CADFUN", "RACACOR", FieldType::Alpha, 1, "Ra\xe7" "a / Cor", ""},
        {"CADFUN", "PERC_ADI", FieldType::Number, 0, "% Adicional", ""},
        {"CADFUN", "DVSERIECAR", FieldType::Alpha, 1, "Digito Verificador S\xe9rie Cart. Trab", ""},
        {"CADFUN", "CI_EMISSAO", FieldType::Date, 0, "CI Emiss\xe3o", ""},
        {"CADFUN", "CI_ESTADO", FieldType::Alpha, 2, "CI Estado", ""},
        {"CADFUN", "HISTO5", FieldType::Short, 0, "Histo 5", "000"},
        {"FILIAL", "TIPO_FOL", FieldType::Alpha, 1, "Tipo Folha", ""},
        {"FILIAL", "FVALOR", FieldType::Number, 0, "Arredonda", ""},
        {"FILIAL", "INDICE_FAP", FieldType::Number, 0, "", ""},
        {"FILIAL", "HISTSALMAT", FieldType::Alpha, 3, "Hist. Sal. Maternidade", ""},
        {"HISTFP", "HCODIGO", FieldType::Alpha, 3, "Codigo", ""},
        {"HISTFP", "HFLAGINSF", FieldType::Short, 0, "Flag Insalubr. F\xe9rias", ""},
        {"HISTFP", "HFLAGMED", FieldType::Short, 0, "", ""},
        {"HISTFP", "HFLAGPER", FieldType::Number, 0, "Flag Periculosidade", ""},
        {"OCORRENC", "OCORRMES", FieldType::Alpha, 2, "M\xeas", ""},
        {"OCORRENC", "DT_INIFERI", FieldType::Date, 0, "Data Ini Ferias", ""},
        {"FIXAOCOR", "FHISTORICO", FieldType::Alpha, 3, "Hist\xf3rico", ""},
        {"PLANTOES", "ADIC_NOT", FieldType::Number, 0, "Adic. Noturno 40%", ""},
        {"PLANTOES", "HRS_PLANTA", FieldType::Number, 0, "Total Hrs Plant\xe3o", ""},
        {"RESPONSA", "COD_RES", FieldType::Alpha, 3, "C\xf3" "digo", ""},
        {"RESPONSA", "COD_CIDADE", FieldType::Alpha, 8, "Cidade", ""},
        {"FUNTOMAD", "ANOMES", FieldType::Alpha, 6, "Ano / M\xeas", ""},
        {"BANCO", "DIA_ACREC", FieldType::Short, 0, "Dias Acresc.", ""},
        {"grrf", "CGC", FieldType::Alpha, 14, "", ""},
        {"CUSTOFP", "Cod_Nome", FieldType::Short, 0, "", "000"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.tabela) + "." + c.campo);
        const plat::FieldDef* f = findField(empresa(c.tabela), c.campo);
        ASSERT_NE(f, nullptr);
        // findField ignores case, so the stored spelling needs its own check, as for Cod_Nome.
        EXPECT_EQ(f->name, QString::fromLatin1(c.campo));
        EXPECT_EQ(f->type, c.tipo);
        EXPECT_EQ(f->size, c.tamanho);
        EXPECT_EQ(plat::toCp1252(f->displayLabel), c.rotuloCp1252);
        EXPECT_EQ(f->displayFormat, QString::fromLatin1(c.formato));
    }
}

TEST(Tabelas, LabelsSurviveTheCodePageOfTheFiles)
{
    for (const TableDef* t : todasAsTabelas()) {
        for (const auto& f : t->fields) {
            const QByteArray bytes = plat::toCp1252(f.displayLabel);
            // A ? is taken as a character lost in the conversion, so no label may contain one; the
            // way back must then give the identical text.
            EXPECT_FALSE(bytes.contains('?')) << f.name.toStdString();
            EXPECT_EQ(plat::fromCp1252(bytes), f.displayLabel) << f.name.toStdString();
        }
    }
}

TEST(Tabelas, ShortCodeFieldsCarryTheThreeDigitFormat)
{
    // The names are gathered in field order and the whole list is compared, so a missing, extra or
    // moved field fails.
    QStringList formatados;
    for (const auto& f : empresa("CADFUN").fields) {
        if (f.displayFormat == QLatin1String("000"))
            formatados << f.name;
    }
    EXPECT_EQ(formatados, QStringList({"CARGO", "SAL_FAM", "INSALUBRE", "COD_SIND", "COD_DISSID",
                                       "HISTO1", "HISTO2", "HISTO3", "HISTO4", "HISTO5",
                                       "COD_TOMAD"}));
}

// Leading fields as the callers walk them, then the primary-key fields as a tie-break.
TEST(Tabelas, SecondaryIndexesInFull)
{
    struct Caso {
        const char* tabela;
        const char* indice;
        QStringList campos;
    };
    // CADFUN has NOMEFUNCIONARIO and NomeFunc on the same fields, NOME then CODFUN, and both names
    // are expected. When two employees have the same name, the CODFUN at the end settles their
    // order. id_ocor_ano_hcod goes one field further, adding VALOR after the key fields.
    const std::vector<Caso> casos = {
        {"OCORRENC", "id_ocor_func", {"OCORRANO", "OCORRMES", "TIPOFOLHA", "CODFUN", "HCODIGO"}},
        {"OCORRENC", "id_ocor_func2", {"CODFUN", "TIPOFOLHA", "HCODIGO", "OCORRANO", "OCORRMES"}},
        {"OCORRENC", "id_ocor_ano_hcod", {"OCORRANO", "HCODIGO", "OCORRMES", "TIPOFOLHA", "CODFUN", "VALOR"}},
        {"CADFUN", "NOMEFUNCIONARIO", {"NOME", "CODFUN"}},
        {"CADFUN", "CCusto_Nome", {"CENTCUSTO", "NOME", "CODFUN"}},
        {"CADFUN", "NomeFunc", {"NOME", "CODFUN"}},
        {"CADFUN", "Cargo", {"CARGO", "CODFUN"}},
        {"CADFUN", "Pis_DataAdmis", {"NR_PIS", "DT_ADMIS", "CODFUN"}},
        {"CARGOS", "NOMECARGOS", {"NOME_CARGO", "COD_CARGOS"}},
        {"CENTCUST", "DESCRICAODOCENTRODECUSTO", {"DESC_CUSTO", "COD_CCUSTO"}},
        {"CUSTOFP", "NOME CUSTO", {"Nome_cc", "COD_CCUSTO"}},
        {"HISTAFAS", "NOME", {"HNOME", "HCODIGO"}},
        {"HISTFP", "NomeHistorico", {"HNOME", "HCODIGO"}},
        {"LINHA", "NOMEDELINHA", {"NOME", "CODIGO"}},
        {"PLANTOES", "NomePlantao", {"NOME", "COD_PLANTA"}},
        {"SINDICAT", "NOMEDOSINDICATO", {"NOME_SIND", "COD_SIND"}},
        {"TOMADOR", "NOMETOMADOR", {"NOME", "COD_TOMAD"}},
        {"TOMADOR", "Tipo_cgc", {"TIPO", "CGC", "COD_TOMAD"}},
        {"FUNTOMAD", "AnoMes_Tomad_Pis", {"ANOMES", "TOMADOR", "PIS", "CODFUN"}},
        {"grrf", "id_Tipo_Cgc", {"TIPO", "CGC"}},
    };
    // The loop over the cases only looks up the names it knows; the total, 20, reveals an index in
    // the schema that has no case here.
    std::size_t total = 0;
    for (const TableDef& t : schema::tabelasEmpresa())
        total += t.indexes.size();
    EXPECT_EQ(total, casos.size());
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.tabela) + " " + c.indice);
        const plat::IndexDef* i = findIndex(empresa(c.tabela), c.indice);
        ASSERT_NE(i, nullptr);
        EXPECT_EQ(i->name, QString::fromLatin1(c.indice));
        EXPECT_EQ(i->fields, c.campos);
        // The indexes must allow repeats and run in ascending order; uniqueness is left to the
        // primary key.
        EXPECT_FALSE(i->unique);
        EXPECT_FALSE(i->descending);
    }
    // Two indexes of the same fields would make every write of the events pay twice for one order.
    const TableDef& eventos = empresa("OCORRENC");
    // j stays below i, so each pair is compared once and no index is compared with itself. Only
    // OCORRENC is held to this rule; CADFUN is not, as its two name indexes show.
    for (std::size_t i = 0; i < eventos.indexes.size(); ++i)
        for (std::size_t j = 0; j < i; ++j)
            EXPECT_NE(eventos.indexes[i].fields, eventos.indexes[j].fields)
                << eventos.indexes[i].name.toStdString() << " = " << eventos.indexes[j].name.toStdString();
}

TEST(Tabelas, FindTableAcceptsAnyCaseAndExtension)
{
    struct Caso {
        const char* pedido;
        const char* canonico; // empty: unknown
    };
    // The name returned is the catalogue's spelling, not the one asked for: GRRF gives grrf. Only
    // the .db ending is dropped, so CADFUN.dbf is unknown. An audit name needs a valid month in
    // two digits: 13 and a single 3 are refused.
    const std::vector<Caso> casos = {
        {"CadFun.db", "CADFUN"},
        {"centcust.db", "CENTCUST"},
        {"Tabelas.DB", "TABELAS"},
        {"GRRF", "grrf"},
        {"EMPRESAFOLHA.DB", "empresaFOLHA"},
        {"usuarios.db", "Usuarios"},
        {"gruposusuarios.db", "GruposUsuarios"},
        {"PERMISSOES", "permissoes"},
        {"logsys_tipos.db", "LogSys_Tipos"},
        {"LogSys_03_2012.db", "LogSys_03_2012"},
        {"logsys_12_1999", "LogSys_12_1999"},
        {"LogSys_13_2012.db", ""},
        {"LogSys_3_2012.db", ""},
        {"CADFUN.dbf", ""},
        {"", ""},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.pedido);
        const TableDef* t = findTable(c.pedido);
        if (*c.canonico == 0) {
            EXPECT_EQ(t, nullptr);
        } else {
            ASSERT_NE(t, nullptr);
            EXPECT_EQ(t->name, QString::fromLatin1(c.canonico));
        }
    }
    // Compares addresses: two spellings of one month must lead to the same definition, not to two
    // equal copies.
    EXPECT_EQ(findTable("LogSys_03_2012.db"), findTable("LOGSYS_03_2012"));
    // Naming a folder limits the search to it: CADFUN is a company table and Usuarios a login
    // table, so each is absent from the other folder.
    EXPECT_EQ(findTable("CADFUN", schema::Pasta::Login), nullptr);
    EXPECT_EQ(findTable("Usuarios", schema::Pasta::Empresa), nullptr);
    EXPECT_NE(findField(empresa("cadfun"), "codfun"), nullptr);
}

TEST(Tabelas, CompanyListAndLoginTables)
{
    const TableDef& lista = schema::tabelaEmpresaFolha();
    ASSERT_EQ(lista.fields.size(), 3u);
    EXPECT_TRUE(lista.primaryKey.isEmpty());
    EXPECT_EQ(lista.fields[0].type, FieldType::Short);
    EXPECT_EQ(lista.fields[1].size, 30);
    EXPECT_EQ(lista.fields[2].size, 60);

    struct Caso {
        const char* nome;
        QStringList campos;
    };
    const std::vector<Caso> casos = {
        {"Usuarios", {"Codigo", "Nome", "Senha", "Nivel", "Loja", "AssinaturaEmail", "Ativo"}},
        {"UsuariosPorEmpresa", {"Usuario", "Empresa"}},
        {"GruposPorUsuario", {"CodFilGrupo", "CodGrupo", "CodUsuario"}},
        {"PermissoesPorGrupo", {"CodGrupoUsuario", "Permissao", "NomePermissao", "DescPermissao"}},
        {"GruposUsuarios", {"CodigoGrupo", "DescGrupo", "Ativo"}},
        {"permissoes", {"NomePermissao", "DescPermissao"}},
    };
    const auto& login = schema::tabelasLogin();
    // Size and order both matter, since the definitions are read by position here and further
    // down: 0 is Usuarios, 1 UsuariosPorEmpresa, 2 GruposPorUsuario.
    ASSERT_EQ(login.size(), casos.size());
    for (std::size_t i = 0; i < casos.size(); ++i) {
        SCOPED_TRACE(casos[i].nome);
        EXPECT_EQ(login[i].name, QString::fromLatin1(casos[i].nome));
        QStringList nomes;
        for (const auto& f : login[i].fields)
            nomes << f.name;
        EXPECT_EQ(nomes, casos[i].campos);
    }
    // The values the login and the permission service compare.
    const TableDef& usuarios = login[0];
    EXPECT_EQ(findField(usuarios, "Codigo")->size, 6);
    EXPECT_EQ(findField(usuarios, "Senha")->size, 8);
    EXPECT_EQ(findField(usuarios, "Nivel")->size, 3);
    EXPECT_EQ(findField(login[1], "Empresa")->type, FieldType::Long);
    // Only a text type is ruled out; the exact type is left open, unlike that of Empresa, which
    // must be Long.
    EXPECT_NE(findField(login[2], "CodFilGrupo")->type, FieldType::Alpha);
}

TEST(Tabelas, AuditTables)
{
    // The day plays no part in the name: 15 March 2012 gives LogSys_03_2012, with the month filled
    // to two digits.
    const QDate marco(2012, 3, 15);
    EXPECT_EQ(schema::nomeTabelaLogSys(marco), "LogSys_03_2012");
    EXPECT_EQ(schema::nomeTabelaLogSys(QDate(2012, 12, 1)), "LogSys_12_2012");

    const TableDef mes = schema::tabelaLogSys(marco);
    EXPECT_EQ(mes.name, "LogSys_03_2012");
    struct Campo {
        const char* nome;
        FieldType tipo;
        int tamanho;
        bool obrigatorio;
    };
    // The seven required fields are the key fields, in the same order as primaryKey; Tabela and
    // Log are optional. AutoInc at the end keeps two entries apart that agree in the other six.
    const std::vector<Campo> campos = {
        {"Filial", FieldType::Long, 0, true},    {"Data", FieldType::Date, 0, true},
        {"Hora", FieldType::Time, 0, true},      {"Janela", FieldType::Alpha, 60, true},
        {"Acao", FieldType::Alpha, 1, true},     {"Usuario", FieldType::Alpha, 6, true},
        {"AutoInc", FieldType::AutoInc, 0, true}, {"Tabela", FieldType::Alpha, 30, false},
        {"Log", FieldType::Alpha, 250, false},
    };
    ASSERT_EQ(mes.fields.size(), campos.size());
    for (std::size_t i = 0; i < campos.size(); ++i) {
        EXPECT_EQ(mes.fields[i].name, QString::fromLatin1(campos[i].nome));
        EXPECT_EQ(mes.fields[i].type, campos[i].tipo);
        EXPECT_EQ(mes.fields[i].size, campos[i].tamanho);
        EXPECT_EQ(mes.fields[i].required, campos[i].obrigatorio);
    }
    EXPECT_EQ(mes.primaryKey.join(';'), "Filial;Data;Hora;Janela;Acao;Usuario;AutoInc");
    EXPECT_TRUE(mes.indexes.empty());

    const TableDef& tipos = schema::tabelaLogSysTipos();
    ASSERT_EQ(tipos.fields.size(), 2u);
    EXPECT_EQ(tipos.fields[0].size, 1);
    EXPECT_EQ(tipos.fields[1].size, 60);
    EXPECT_FALSE(tipos.fields[0].required);
    EXPECT_TRUE(tipos.primaryKey.isEmpty());
    EXPECT_TRUE(tipos.indexes.empty());

    // The monthly table comes first and the types table second; the month follows from the date,
    // so April 2013 gives LogSys_04_2013.
    const auto ambas = schema::tabelasAuditoria(QDate(2013, 4, 1));
    ASSERT_EQ(ambas.size(), 2u);
    EXPECT_EQ(ambas[0].name, "LogSys_04_2013");
    EXPECT_EQ(ambas[1].name, "LogSys_Tipos");
}

TEST(Tabelas, NextCompanyCodeIsTheHighestPlusOne)
{
    struct Caso {
        std::vector<int> codigos;
        int proximo;
    };
    // An empty list starts the numbering at 1, and 0 counts as an ordinary code, so {0} also gives
    // 1. Gaps are not filled: 3, 5, 2 leads to 6, though 4 is free.
    const std::vector<Caso> casos = {
        {{}, 1},
        {{1, 2, 3}, 4},
        {{3, 5, 2}, 6}, // the last row plus 1 would repeat 3
        {{0}, 1},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(schema::proximoCodigoEmpresa(c.codigos), c.proximo);
}
