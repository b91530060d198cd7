// The plain text of RTF documents (a table of cases) and of Word documents
// made by python-docx, and the filling of a Word document's variables read
// back with python's zipfile.
#include <platform/suite/DocumentoWord.h>
#include <platform/suite/LectorRTF.h>

#include <support/Programas.h>
#include <support/TempFolder.h>

#include <QDir>
#include <QFileInfo>
#include <QUrl>

#include <gtest/gtest.h>

using namespace qvn;
using namespace qvn::test;

namespace {

TEST(LectorRTF, TextAsAPlainTextRichEditReadsIt)
{
    const struct
    {
        const char *rtf;
        const char *texto;
    } casos[] = {
        {R"({\rtf1\ansi Hola\par mundo\par})", "Hola\r\nmundo\r\n"},
        {R"({\rtf1\ansi{\fonttbl{\f0 Arial;}}{\colortbl;\red0\green0\blue0;}{\*\generator Prueba;}Texto})",
         "Texto\r\n"},
        {R"({\rtf1\ansi\ansicpg1252 A\'f1o \'80 5\tab fin\line sigue})", "A\xC3\xB1o \xE2\x82\xAC 5\tfin\r\nsigue\r\n"},
        {R"({\rtf1\ansi\ansicpg1251 \'cf\'f0\'e8\'e2\'e5\'f2})",
         "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82\r\n"},
        {R"({\rtf1\ansi\uc1 \u8364?uro y \u-3913?})", "\xE2\x82\xACuro y \xEF\x82\xB7\r\n"},
        {R"({\rtf1\ansi\uc2 \u233\'e9\'e9 fin})", "\xC3\xA9 fin\r\n"},
        {R"({\rtf1\ansi{\info{\title Oculto}}{\*\unknown nada}Visible \{llave\} y \\barra})",
         "Visible {llave} y \\barra\r\n"},
        {R"({\rtf1\ansi{\field{\*\fldinst HYPERLINK "x"}{\fldrslt Enlace}}})", "Enlace\r\n"},
        {R"({\rtf1\ansi A\cell B\cell\row C\cell D\cell\row})", "A\tB\r\nC\tD\r\n"},
        {R"({\rtf1\ansi{\pict\pngblip 89504e47}Imagen})", "Imagen\r\n"},
    };
    for (const auto &caso : casos) {
        SCOPED_TRACE(caso.rtf);
        EXPECT_EQ(TextoRTF(QByteArray(caso.rtf)).toStdString(), caso.texto);
    }
}

// Runs python3 with the script and the arguments; the test fails on a non-zero exit.
QString Python(const QString &Guion, const QStringList &Argumentos)
{
    int salida = -1;
    const QString texto = SalidaPrograma(QStringLiteral("/usr/bin/python3"),
                                         QStringList{QStringLiteral("-c"), Guion} + Argumentos, &salida);
    EXPECT_EQ(salida, 0) << texto.toStdString();
    return texto;
}

// A document with paragraphs, accents, a tab, a table, a deleted revision, a
// field (instructions and result) and a DOCVARIABLE field showing "viejo".
const QString GuionDocumento = QStringLiteral(R"PY(
import sys, docx
from docx.oxml import parse_xml
from docx.oxml.ns import nsdecls
d = docx.Document()
d.add_paragraph('Primera línea con acentos: áéíóú ñ €')
p = d.add_paragraph('Antes')
p.add_run().add_tab()
p.add_run('después')
t = d.add_table(rows=2, cols=2)
t.cell(0, 0).text = 'A1'; t.cell(0, 1).text = 'B1'; t.cell(1, 0).text = 'A2'; t.cell(1, 1).text = 'B2'
p = d.add_paragraph('Queda')
p._p.append(parse_xml('<w:del %s w:id="1" w:author="x"><w:r><w:delText>Borrado</w:delText></w:r></w:del>' % nsdecls('w')))
p = d.add_paragraph('Cliente: ')
for x in ['<w:r %s><w:fldChar w:fldCharType="begin"/></w:r>',
          r'<w:r %s><w:instrText xml:space="preserve"> DOCVARIABLE Cliente \* MERGEFORMAT </w:instrText></w:r>',
          '<w:r %s><w:fldChar w:fldCharType="separate"/></w:r>',
          '<w:r %s><w:t>viejo</w:t></w:r>', '<w:r %s><w:t>!</w:t></w:r>',
          '<w:r %s><w:fldChar w:fldCharType="end"/></w:r>']:
    p._p.append(parse_xml(x % nsdecls('w')))
d.add_paragraph('Fin')
d.save(sys.argv[1])
)PY");

TEST(DocumentoWord, ParagraphsTabsTablesAndFieldResultsGiveTheText)
{
    TempFolder carpeta;
    const QString docx = carpeta.File(QStringLiteral("prueba.docx"));
    Python(GuionDocumento, {docx});
    EXPECT_EQ(TextoDocumentoWord(docx),
              QStringLiteral("Primera línea con acentos: áéíóú ñ €\r\nAntes\tdespués\r\nA1\tB1\r\nA2\tB2\r\nQueda\r\n"
                             "Cliente: viejo!\r\nFin\r\n"));
    EXPECT_THROW(TextoDocumentoWord(carpeta.Write(QStringLiteral("no.docx"), "no")), EDocumentoWordError);
}

TEST(DocumentoWord, VariablesAndTheirFieldsTakeTheValues)
{
    TempFolder carpeta;
    const QString docx = carpeta.File(QStringLiteral("variables.docx"));
    Python(GuionDocumento, {docx});
    AsignarVariablesDocumentoWord(docx, {{QStringLiteral("Cliente"), QStringLiteral("Año & <Cía> \"S.L.\"")},
                                         {QStringLiteral("Importe"), QStringLiteral("12,50 €")}});
    const QString leido = Python(QStringLiteral(R"PY(
import sys, zipfile, re, docx
z = zipfile.ZipFile(sys.argv[1])
s = z.read('word/settings.xml').decode('utf-8')
for n, v in re.findall(r'<w:docVar w:name="([^"]*)" w:val="([^"]*)"', s):
    print('var', n, v)
print('texto', [p.text for p in docx.Document(sys.argv[1]).paragraphs][-2])
)PY"),
                                 {docx});
    EXPECT_EQ(leido, QStringLiteral("var Cliente Año &amp; &lt;Cía&gt; &quot;S.L.&quot;\nvar Importe 12,50 €\n"
                                    "texto Cliente: Año & <Cía> \"S.L.\"\n"));
    // Filling again replaces the values in place.
    AsignarVariablesDocumentoWord(docx, {{QStringLiteral("cliente"), QStringLiteral("Otro")}});
    EXPECT_TRUE(TextoDocumentoWord(docx).contains(QStringLiteral("Cliente: Otro\r\n")));
}

// A model with placeholders: one whole, one split over three runs (the middle
// one bold), one in lower case, one unknown, one in a table cell, one in the
// header, and a paragraph for a value with line breaks.
const QString GuionModelo = QStringLiteral(R"PY(
import sys, docx
d = docx.Document()
d.sections[0].header.paragraphs[0].text = 'Factura $Numero$'
d.add_paragraph('Cliente: $Cliente$.')
p = d.add_paragraph('Total: $Im')
p.add_run('por').bold = True
p.add_run('te$ euros, $nada$ y $5 de $cliente$')
d.add_paragraph('$Direccion$')
d.add_table(rows=1, cols=1).cell(0, 0).text = '[$Numero$]'
d.add_paragraph('Fin')
d.save(sys.argv[1])
)PY");

TEST(DocumentoWord, PlaceholdersAreFilledAcrossRunsEscapedAndBrokenIntoParagraphs)
{
    TempFolder carpeta;
    const QString docx = carpeta.File(QStringLiteral("modelo.docx"));
    Python(GuionModelo, {docx});
    RellenarDocumentoWord(docx, {{QStringLiteral("Numero"), QStringLiteral("A-7")},
                                 {QStringLiteral("Cliente"), QStringLiteral("Año & <Cía> \"S.L.\"")},
                                 {QStringLiteral("Importe"), QStringLiteral(" 1.234,50 ")},
                                 {QStringLiteral("Direccion"), QStringLiteral("Calle 1\r\nMadrid\x01\tEspaña")}});
    const QString leido = Python(QStringLiteral(R"PY(
import sys, docx
d = docx.Document(sys.argv[1])
print(d.sections[0].header.paragraphs[0].text)
for p in d.paragraphs: print(repr(p.text), [r.bold for r in p.runs if r.text])
print(d.tables[0].cell(0, 0).text)
)PY"),
                                 {docx});
    EXPECT_EQ(leido.toStdString(), "Factura A-7\n"
                                   "'Cliente: Año & <Cía> \"S.L.\".' [None]\n"
                                   "'Total:  1.234,50  euros, $nada$ y $5 de Año & <Cía> \"S.L.\"' [None, None]\n"
                                   "'Calle 1' [None]\n"
                                   "'Madrid\\tEspaña' [None]\n"
                                   "'Fin' [None]\n"
                                   "[A-7]\n");
    EXPECT_THROW(RellenarDocumentoWord(carpeta.Write(QStringLiteral("no.docx"), "no"), {}), EDocumentoWordError);
}

TEST(DocumentoWord, TheConverterRunsHeadlessWithAProfileOfItsOwnAndIsStoppedWhenItHangs)
{
    TempFolder carpeta;
    const QString pdf = carpeta.Write(QStringLiteral("resultado.pdf"), "%PDF-1.4 prueba");
    ConversorSimulado conversor(pdf);
    const QString docx = carpeta.Write(QStringLiteral("carta.docx"), "x");
    QDir(carpeta.Path()).mkdir(QStringLiteral("salida"));
    const QString convertido = ConvertirDocumento(docx, QStringLiteral("pdf"), carpeta.File(QStringLiteral("salida")));
    EXPECT_EQ(convertido, carpeta.File(QStringLiteral("salida/carta.pdf")));
    ASSERT_EQ(conversor.Argumentos().size(), 1);
    const QStringList argumentos = conversor.Argumentos()[0].split(u' ');
    ASSERT_GE(argumentos.size(), 2);
    EXPECT_TRUE(argumentos[0].startsWith(QLatin1String("-env:UserInstallation=file:///")));
    EXPECT_FALSE(QFileInfo::exists(QUrl(argumentos[0].section(u'=', 1)).toLocalFile())) << "the profile is removed";
    EXPECT_TRUE(argumentos.contains(QStringLiteral("--headless")));
    EXPECT_EQ(argumentos.last(), docx);

    conversor.Lento();
    try {
        ConvertirDocumento(docx, QStringLiteral("pdf"), carpeta.File(QStringLiteral("salida")), 1);
        ADD_FAILURE() << "a hanging converter must raise";
    } catch (const EDocumentoWordError &e) {
        EXPECT_TRUE(e.Message().contains(QLatin1String("no ha terminado en 1 segundos"))) << e.Message().toStdString();
    }
    EXPECT_FALSE(QFileInfo::exists(convertido)) << "nothing half-written is left";
}

} // namespace
