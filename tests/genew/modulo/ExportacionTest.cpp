// Documents to delimited text files and back (names lines, the "0" placeholder,
// Windows-1252, the line-break marker, "Nuevo", refused lines, one transaction
// per document) and datasets to a spreadsheet, read back with openpyxl.
#include <support/Programas.h>
#include <support/datos/ModuloFixture.h>

#include <genew/core/Transacciones.h>
#include <genew/db/QVNDataSource.h>
#include <genew/db/QVNTable.h>
#include <genew/db/SuiteCOM.h>
#include <platform/data/Field.h>
#include <platform/rtl/Textos.h>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace qvn::test {

using namespace qvn;

namespace {

// Holds one order, number 7 with two lines, in the tables CABEZA and LINEAS of the company
// database. A test usually opens both with AbrirDocumento, runs an export or import through
// modulo, and then checks the file, the tables or the messages gathered in mensajes. File dialogs
// and the detail viewer are replaced by hooks kept in TModuloDatos, outside the fixture object, so
// they have to be reset around each test.
class Exportacion : public ModuloFixture
{
protected:
    void SetUp() override
    {
        ModuloFixture::SetUp();
        Modulo();
        // FechaPedido and HoraPedido are both DATETIME columns, yet the tests expect the first to
        // be written as a date and the second as a time of day.
        Empresa(QStringLiteral("CREATE TABLE CABEZA (Numero INTEGER NOT NULL, Cliente VARCHAR(30) NULL, "
                               "Observaciones TEXT NULL, Importe DECIMAL(12, 2) NULL, FechaPedido DATETIME NULL, "
                               "HoraPedido DATETIME NULL, CONSTRAINT CABEZA_Clave1 PRIMARY KEY (Numero))"));
        Empresa(QStringLiteral("CREATE TABLE LINEAS (Numero INTEGER NOT NULL, Linea INTEGER NOT NULL, "
                               "Texto VARCHAR(40) NULL, Importe DECIMAL(12, 2) NULL, "
                               "CONSTRAINT LINEAS_Clave1 PRIMARY KEY (Numero, Linea))"));
        // The values are picked to be awkward in a text file: ñ and € lie outside ASCII but inside
        // Windows-1252, the remarks hold a CR LF, and the time sits on 1899-12-30, day zero of
        // Delphi-style dates.
        Empresa(QStringLiteral("INSERT INTO CABEZA VALUES (7, ?, ?, 10.50, '2026-01-02 00:00:00.000', "
                               "'1899-12-30 10:11:12.000')"),
                {QStringLiteral("Año €"), QStringLiteral("uno\r\ndos")});
        Empresa(QStringLiteral("INSERT INTO LINEAS VALUES (7, 1, 'Tornillo', 5.25)"));
        Empresa(QStringLiteral("INSERT INTO LINEAS VALUES (7, 2, 'Tuerca', 0.75)"));
        TModuloDatos::DialogosArchivo() = {};
    }
    void TearDown() override
    {
        // The handlers some tests install capture their local variables by reference, so they must
        // not outlive the test body.
        TModuloDatos::DialogosArchivo() = {};
        // The handler set by CapturarDetalle holds this fixture's pointer and would dangle once
        // the object is destroyed.
        TModuloDatos::Ganchos().VisualizarDetalle = nullptr;
        ModuloFixture::TearDown();
    }
    // The header and its lines, linked as a document form links them.
    void AbrirDocumento()
    {
        // Rows present at this point are what the table opens with; later changes made directly in
        // SQL need a Refresh of cabeza to be seen.
        cabeza = TablaEmpresa(QStringLiteral("CABEZA"));
        // dueno is passed as the owner of the data source and of the lines table, and no test
        // deletes them itself.
        auto *fuente = new TQVNDataSource(&dueno);
        fuente->SetDataSet(cabeza);
        lineas = new TQVNTable(&dueno);
        lineas->SetDatabaseName(QStringLiteral("QVNPDX"));
        lineas->SetTableName(QStringLiteral("LINEAS"));
        // The link limits lineas to the rows whose Numero equals that of the current header row,
        // so moving cabeza changes the lines that are seen.
        lineas->SetMasterFields(QStringLiteral("Numero"));
        lineas->SetMasterSource(fuente);
        // Opened last, once the database, the table name and the link to the header are in place.
        lineas->Open();
    }
    void VaciarTablas()
    {
        // The rows go by direct SQL, behind the back of the open datasets, hence the Refresh at
        // the end. It uses cabeza, so AbrirDocumento must have run before.
        Empresa(QStringLiteral("DELETE FROM LINEAS"));
        Empresa(QStringLiteral("DELETE FROM CABEZA"));
        cabeza->Refresh();
    }
    // The argument is pasted straight after FROM, so a caller can add a condition to it, as in
    // "CABEZA WHERE Numero = 7".
    int Cuenta(const QString &tabla) { return EscalarEmpresa(QStringLiteral("SELECT COUNT(*) FROM ") + tabla).toInt(); }
    QString Fichero(const QString &nombre = QStringLiteral("pedidos.txt")) const { return folder.File(nombre); }
    QByteArray Leer(const QString &ruta) const
    {
        QFile f(ruta);
        // A file that cannot be opened gives a marker text instead of an empty array, so a failed
        // comparison tells a missing file from an empty one.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<no existe>");
    }
    void Escribir(const QString &ruta, const QString &texto) const
    {
        QFile f(ruta);
        // A failed ASSERT leaves only this helper, not the test that called it.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // Written as UTF-8 although the exporter writes Windows-1252; the texts passed here are
        // plain ASCII, whose bytes are the same in both.
        f.write(texto.toUtf8());
    }
    // Title and text of the last incident list shown, joined by a colon. It stays empty while the
    // viewer has not been called, and one test relies on that to tell a refused file from refused
    // lines.
    QString Detalle;
    void CapturarDetalle()
    {
        TModuloDatos::Ganchos().VisualizarDetalle = [this](const QString &Titulo, const QString &Texto) {
            Detalle = Titulo + QLatin1Char(':') + Texto;
        };
    }

    // Both tables are null until AbrirDocumento runs.
    TQVNTable *cabeza = nullptr;
    TQVNTable *lineas = nullptr;
};

TEST_F(Exportacion, AnOrderWithTwoLinesAndNamesGivesFiveLinesInWindows1252)
{
    AbrirDocumento();
    // The options travel as one comma-separated text: SinDialogo uses the given path without
    // asking, and ConFormatoCampos puts the two names lines before the data.
    modulo->ExportarRegistros(cabeza, lineas, Fichero(), QStringLiteral("SinDialogo,ConFormatoCampos"));
    const QList<QByteArray> lineasFichero = Leer(Fichero()).split('\n');
    // The sixth piece is the empty one after the last line feed; the carriage returns stay at the
    // end of the other five.
    ASSERT_EQ(lineasFichero.size(), 6) << Leer(Fichero()).toStdString(); // five lines, each ended by CR LF
    // The 0 in second place stands where a line record has its line number, so 7|0 is the header
    // of order 7 while 7|1 and 7|2 are its lines.
    EXPECT_EQ(lineasFichero[0], "CamposCabecera=Numero|0|Cliente|Observaciones|Importe|FechaPedido|HoraPedido|\r");
    EXPECT_EQ(lineasFichero[1], "CamposLinea=Numero|Linea|Texto|Importe|\r");
    // In Windows-1252 F1 is ñ and 80 is €, and B7, the middle dot, takes the place of the CR LF.
    // The literal is split after \xB7 because the d of "dos" is a hexadecimal digit and would be
    // read as part of the escape. The amount 10.50 is written with a decimal comma and without its
    // final zero.
    EXPECT_EQ(lineasFichero[2], "7|0|A\xF1o \x80|uno\xB7"
                                "dos|10,5|02/01/2026|10:11:12|\r");
    EXPECT_EQ(lineasFichero[3], "7|1|Tornillo|5,25|\r");
    EXPECT_EQ(lineasFichero[4], "7|2|Tuerca|0,75|\r");
    EXPECT_TRUE(mensajes.Mostrados.isEmpty());
}

TEST_F(Exportacion, ADocumentSurvivesTheRoundTripWithItsLineBreak)
{
    AbrirDocumento();
    // The names lines go into the file, so the import can match the values to fields by name.
    modulo->ExportarRegistros(cabeza, lineas, Fichero(), QStringLiteral("SinDialogo,ConFormatoCampos"));
    VaciarTablas();
    // With the tables emptied first, whatever is found below can only come from the file. A
    // completed import returns the path it read; the dialog test shows an empty text when nothing
    // was read.
    EXPECT_EQ(modulo->ImportarRegistros(cabeza, lineas, Fichero(), QStringLiteral("SinDialogo")), Fichero());
    EXPECT_EQ(EscalarEmpresa(QStringLiteral("SELECT Cliente FROM CABEZA WHERE Numero = 7")).toString(),
              QStringLiteral("Año €"));
    // The middle dot of the file has become CR LF again.
    EXPECT_EQ(EscalarEmpresa(QStringLiteral("SELECT Observaciones FROM CABEZA WHERE Numero = 7")).toString(),
              QStringLiteral("uno\r\ndos"));
    EXPECT_EQ(EscalarEmpresa(QStringLiteral("SELECT Importe FROM CABEZA WHERE Numero = 7")).toString(),
              QStringLiteral("10.50")); // the exact amount at its column's scale
    // Skips the ten characters of the date and the separator, then takes the eight of the time, so
    // the day it is stored on is not compared.
    EXPECT_EQ(EscalarEmpresa(QStringLiteral("SELECT HoraPedido FROM CABEZA WHERE Numero = 7")).toString().mid(11, 8),
              QStringLiteral("10:11:12"));
    EXPECT_EQ(EscalarEmpresa(QStringLiteral("SELECT Texto FROM LINEAS WHERE Numero = 7 AND Linea = 2")).toString(),
              QStringLiteral("Tuerca"));
    EXPECT_EQ(Cuenta(QStringLiteral("LINEAS")), 2);
    EXPECT_TRUE(mensajes.Mostrados.isEmpty()) << mensajes.Lineas().join(u'\n').toStdString();
}

TEST_F(Exportacion, NuevoLeavesKeysToTheNewRowLogicOnlyWithoutNames)
{
    AbrirDocumento();
    // The forms' new-row logic: the next order number, the next line number.
    cabeza->SetOnNewRecord([this](TDataSet *) {
        // Order 7 is still in the table during the first import, so 7 + 1 gives 8.
        cabeza->FieldByName(QStringLiteral("Numero"))
            ->SetAsInteger(EscalarEmpresa(QStringLiteral("SELECT COALESCE(MAX(Numero), 0) + 1 FROM CABEZA")).toInt());
    });
    lineas->SetOnNewRecord([this](TDataSet *) {
        // Reads the number of the current header, so the header must have its key before a line is
        // started. The first line finds no rows and gets 0 + 10; the second gets 10 + 10, which
        // works only if the first is already stored.
        lineas->FieldByName(QStringLiteral("Linea"))
            ->SetAsInteger(EscalarEmpresa(QStringLiteral("SELECT COALESCE(MAX(Linea), 0) + 10 FROM LINEAS "
                                                         "WHERE Numero = ?"),
                                          {cabeza->FieldByName(QStringLiteral("Numero"))->AsInteger()})
                               .toInt());
    });
    const QString sinNombres = Fichero(QStringLiteral("sin.txt"));
    const QString conNombres = Fichero(QStringLiteral("con.txt"));
    // Both files are written from the same order before any import changes the tables; they differ
    // only in the names lines.
    modulo->ExportarRegistros(cabeza, lineas, sinNombres, QStringLiteral("SinDialogo"));
    modulo->ExportarRegistros(cabeza, lineas, conNombres, QStringLiteral("SinDialogo,ConFormatoCampos"));

    // Without names: the order takes number 8 and its lines 10 and 20; the last
    // entry (the time) fills the header's last field.
    modulo->ImportarRegistros(cabeza, lineas, sinNombres, QStringLiteral("SinDialogo,Nuevo"));
    // Order 7 has not been deleted, so the imported copy has to be looked up under its new number.
    EXPECT_EQ(EscalarEmpresa(QStringLiteral("SELECT Cliente FROM CABEZA WHERE Numero = 8")).toString(),
              QStringLiteral("Año €"));
    EXPECT_EQ(EscalarEmpresa(QStringLiteral("SELECT HoraPedido FROM CABEZA WHERE Numero = 8")).toString().mid(11, 8),
              QStringLiteral("10:11:12"));
    // The inner SELECT sorts the lines before they are joined, so that the text can be compared as
    // a whole.
    EXPECT_EQ(EscalarEmpresa(QStringLiteral("SELECT GROUP_CONCAT(Linea || '=' || Texto || '=' || Importe, ';') "
                                            "FROM (SELECT * FROM LINEAS WHERE Numero = 8 ORDER BY Linea)"))
                  .toString(),
              QStringLiteral("10=Tornillo=5.25;20=Tuerca=0.75"));

    // With names "Nuevo" changes nothing: the file's keys are taken.
    VaciarTablas();
    modulo->ImportarRegistros(cabeza, lineas, conNombres, QStringLiteral("SinDialogo,Nuevo"));
    EXPECT_EQ(EscalarEmpresa(QStringLiteral("SELECT GROUP_CONCAT(Numero || '/' || Linea, ';') "
                                            "FROM (SELECT * FROM LINEAS ORDER BY Linea)"))
                  .toString(),
              QStringLiteral("7/1;7/2"));
    EXPECT_EQ(Cuenta(QStringLiteral("CABEZA WHERE Numero = 7")), 1);
    EXPECT_TRUE(mensajes.Mostrados.isEmpty()) << mensajes.Lineas().join(u'\n').toStdString();
}

TEST_F(Exportacion, AValueTheFileCannotHoldStopsTheExportAndLeavesNoFile)
{
    // The first name contains the default field separator, and the second a Greek letter that
    // Windows-1252 lacks. The warning must name the record, the field and the character at fault.
    const struct
    {
        const char *cliente;
        const char *aviso;
    } casos[] = {
        {"A|B", "¡Imposible exportar el registro 7!. El campo Cliente contiene el separador de campos \"|\". "
                "No se ha grabado el fichero."},
        {"Ωmega", "¡Imposible exportar el registro 7!. El campo Cliente contiene el carácter \"Ω\", que no existe "
                  "en el juego de caracteres del fichero (Windows-1252). No se ha grabado el fichero."},
    };
    AbrirDocumento();
    for (const auto &caso : casos) {
        SCOPED_TRACE(caso.cliente);
        mensajes.Mostrados.clear();
        // No WHERE is needed, as order 7 is the only row. The new value reaches the open table
        // through the Refresh that follows.
        Empresa(QStringLiteral("UPDATE CABEZA SET Cliente = ?"), {QString::fromUtf8(caso.cliente)});
        cabeza->Refresh();
        modulo->ExportarRegistros(cabeza, lineas, Fichero(), QStringLiteral("SinDialogo"));
        // Lineas gives each message as its kind, a colon and its text. A marks a warning and C a
        // question, the same letters that Textos filters by. Comparing the full list also shows
        // that nothing else was said.
        EXPECT_EQ(mensajes.Lineas(), QStringList{QStringLiteral("A:") + QString::fromUtf8(caso.aviso)});
        // The bad value sits in the very first record, and not even an empty or partial file may
        // remain.
        EXPECT_FALSE(QFile::exists(Fichero()));
    }
}

TEST_F(Exportacion, RefusedLinesAreListedAndTheRestImported)
{
    AbrirDocumento();
    VaciarTablas();
    // The second line has one entry too many; the third one is a good line.
    Escribir(Fichero(), QStringLiteral("CamposCabecera=Numero|0|Cliente|\r\nCamposLinea=Numero|Linea|Texto|\r\n"
                                       "9|0|Nueve|\r\n9|1|Uno|extra|\r\n9|2|Dos|\r\n"));
    CapturarDetalle();
    // The first SI carries on after the refused line, the second asks to see the incidents;
    // without it the detail viewer would not be reached.
    mensajes.Respuestas = {QStringLiteral("SI"), QStringLiteral("SI")};
    modulo->ImportarRegistros(cabeza, lineas, Fichero(), QStringLiteral("SinDialogo"));
    // The names line gives three fields for a line, Numero, Linea and Texto, while
    // "9|1|Uno|extra|" brings four values.
    EXPECT_EQ(mensajes.Textos(QStringLiteral("C")),
              (QStringList{QStringLiteral("¡Imposible grabar el registro/línea 9/1!. ¿Desea continuar?. (Motivo: La "
                                          "línea tiene 4 valores y se esperaban 3.)"),
                           QStringLiteral("Se han producido incidencias en el proceso. ¿Desea ver los detalles?")}));
    // The leading 4 is the line's place in the file, counting from 1 and including the names
    // lines: two of names, the header of order 9, then the refused line.
    EXPECT_EQ(Detalle, QStringLiteral("Incidencias producidas en la importación:4 - Error grabando el registro/línea "
                                      "9/1. Motivo: La línea tiene 4 valores y se esperaban 3."));
    EXPECT_EQ(EscalarEmpresa(QStringLiteral("SELECT GROUP_CONCAT(Linea, ';') FROM LINEAS WHERE Numero = 9")).toString(),
              QStringLiteral("2"));
    EXPECT_EQ(Cuenta(QStringLiteral("CABEZA")), 1);
    // Whatever was refused, the import must not leave a transaction open behind it.
    EXPECT_FALSE(TransaccionIniciada);
}

// What the tables cannot take whole is refused with its reason in Spanish,
// never stored cut or dropped: a last line cut short (its last value has no
// separator after it), a text longer than its column, a value the field
// cannot read, a key already there, a field the names line gives that the
// table lacks (then nothing at all is imported).
TEST_F(Exportacion, WhatTheTablesCannotTakeWholeIsRefusedInSpanish)
{
    const QString nombres =
        QStringLiteral("CamposCabecera=Numero|0|Cliente|Importe|\r\nCamposLinea=Numero|Linea|Texto|\r\n");
    const struct
    {
        const char *caso;
        QString fichero;
        QString detalle; // the incidents, or the warning that refused the file
        // Keys left in the tables: headers, a colon, then the lines as order/line. A lone colon
        // means that both tables stay empty.
        const char *documentos;
    } casos[] = {
        {"última línea cortada", nombres + QStringLiteral("9|0|Nueve||\r\n9|1|Uno|\r\n9|2|Do"),
         QStringLiteral("5 - Error grabando el registro/línea 9/2. Motivo: La línea no termina en el separador de "
                        "campos \"|\": su último valor puede estar cortado."),
         "9:9/1"},
        {"texto más largo que su columna",
         nombres + QStringLiteral("9|0|Nueve||\r\n9|1|") + QString(5000, u'a') + QStringLiteral("|\r\n9|2|Dos|\r\n"),
         QStringLiteral("4 - Error grabando el registro/línea 9/1. Motivo: El valor del campo Texto tiene 5000 "
                        "caracteres y el campo admite 40."),
         "9:9/2"},
        {"valores ilegibles y clave repetida",
         nombres + QStringLiteral("8|0|Ocho|abc|\r\n9|0|Nueve|1,5|\r\n9|x|Uno|\r\n"
                                  "9|1|Uno|\r\n9|1|Otra|\r\n"),
         QStringLiteral("3 - Error grabando el registro 8. Motivo: El valor \"abc\" no es válido para el campo "
                        "Importe.\r\n5 - Error grabando el registro/línea 9/x. Motivo: El valor \"x\" no es válido "
                        "para el campo Linea.\r\n7 - Error grabando el registro/línea 9/1. Motivo: ¡Ya existe el "
                        "registro!"),
         "9:9/1"},
        {"campo desconocido",
         QStringLiteral("CamposCabecera=Numero|0|Cliente|Descuento|\r\nCamposLinea=Numero|Linea|Texto|\r\n"
                        "9|0|Nueve|10|\r\n9|1|Uno|\r\n"),
         QStringLiteral("¡Imposible importar el fichero!. El campo Descuento de su línea de nombres no existe. No se "
                        "ha importado ningún registro."),
         ":"},
    };
    AbrirDocumento();
    CapturarDetalle();
    for (const auto &caso : casos) {
        SCOPED_TRACE(caso.caso);
        VaciarTablas();
        // Must be emptied for each case, since the check below takes an empty Detalle to mean that
        // the file was refused as a whole.
        Detalle.clear();
        mensajes.Mostrados.clear();
        // Answers for the question at the first incident and for the one offering the details. The
        // file with the unknown field must give a single warning and no question.
        mensajes.Respuestas = {QStringLiteral("SI"), QStringLiteral("SI")};
        Escribir(Fichero(), caso.fichero);
        modulo->ImportarRegistros(cabeza, lineas, Fichero(), QStringLiteral("SinDialogo"));
        // No incident list was shown, so the one message expected is the warning; otherwise the
        // list itself is compared, title included.
        if (Detalle.isEmpty())
            EXPECT_EQ(mensajes.Lineas().join(u'\n').toStdString(), (QStringLiteral("A:") + caso.detalle).toStdString());
        else
            EXPECT_EQ(Detalle.toStdString(),
                      (QStringLiteral("Incidencias producidas en la importación:") + caso.detalle).toStdString());
        // The first incident's question carries the same Spanish reason.
        for (const QString &pregunta : mensajes.Textos(QStringLiteral("C")))
            EXPECT_FALSE(pregunta.contains(QLatin1String(" is not ")) || pregunta.contains(QLatin1String("Violation")))
                << pregunta.toStdString();
        // GROUP_CONCAT over no rows gives NULL, which turns into an empty text here, so two empty
        // tables yield just the colon.
        const QString documentos =
            EscalarEmpresa(QStringLiteral("SELECT GROUP_CONCAT(Numero, ';') FROM CABEZA")).toString() + u':' +
            EscalarEmpresa(QStringLiteral("SELECT GROUP_CONCAT(Numero || '/' || Linea, ';') FROM LINEAS")).toString();
        EXPECT_EQ(documentos.toStdString(), caso.documentos);
        EXPECT_FALSE(TransaccionIniciada);
    }
}

TEST_F(Exportacion, StoppingAtTheFirstFailureLeavesNoHalfDocument)
{
    AbrirDocumento();
    VaciarTablas();
    // Order 5 is whole; order 6's second line repeats its first line's key.
    Escribir(Fichero(), QStringLiteral("5|0|Cinco|\r\n5|1|Uno|\r\n6|0|Seis|\r\n6|1|Uno|\r\n6|1|Otra|\r\n"
                                       "7|0|Siete|\r\n"));
    // The file has no names lines, so its values fall on the fields by position. These tables have
    // just the columns the file fills: number and client for a header, and number, line and text
    // for a line.
    Empresa(QStringLiteral("CREATE TABLE CORTA (Numero INTEGER NOT NULL, Cliente VARCHAR(30) NULL, "
                           "CONSTRAINT CORTA_Clave1 PRIMARY KEY (Numero))"));
    Empresa(QStringLiteral("CREATE TABLE LCORTA (Numero INTEGER NOT NULL, Linea INTEGER NOT NULL, "
                           "Texto VARCHAR(40) NULL, CONSTRAINT LCORTA_Clave1 PRIMARY KEY (Numero, Linea))"));
    auto *corta = TablaEmpresa(QStringLiteral("CORTA"));
    auto *fuente = new TQVNDataSource(&dueno);
    fuente->SetDataSet(corta);
    auto *lcorta = new TQVNTable(&dueno);
    lcorta->SetDatabaseName(QStringLiteral("QVNPDX"));
    lcorta->SetTableName(QStringLiteral("LCORTA"));
    // The lines table is linked to its header in the same way as in AbrirDocumento.
    lcorta->SetMasterFields(QStringLiteral("Numero"));
    lcorta->SetMasterSource(fuente);
    lcorta->Open();
    // The first NO stops the import at the repeated key, the second declines to see the incidents.
    mensajes.Respuestas = {QStringLiteral("NO"), QStringLiteral("NO")};
    modulo->ImportarRegistros(corta, lcorta, Fichero(), QStringLiteral("SinDialogo"));
    // The header of order 6 and its first line were good, yet they go with the failed line because
    // a document is kept or undone whole. Order 5 was complete before that and stays; order 7
    // comes after the stop and is not imported.
    EXPECT_EQ(EscalarEmpresa(QStringLiteral("SELECT GROUP_CONCAT(Numero, ';') FROM CORTA")).toString(),
              QStringLiteral("5"));
    EXPECT_EQ(EscalarEmpresa(QStringLiteral("SELECT GROUP_CONCAT(Numero || '/' || Linea, ';') FROM LCORTA")).toString(),
              QStringLiteral("5/1"));
    // An ASSERT, because the next check reads the first question by index.
    ASSERT_EQ(mensajes.Textos(QStringLiteral("C")).size(), 2);
    // Only the start is compared; the wording of the reason is checked in the test of the refused
    // values.
    EXPECT_TRUE(mensajes.Textos(QStringLiteral("C"))[0].startsWith(
        QStringLiteral("¡Imposible grabar el registro/línea 6/1!. ¿Desea continuar?. (Motivo: ")));
    EXPECT_FALSE(TransaccionIniciada);
}

TEST_F(Exportacion, QuestionsAndDialogsOfTheTextFiles)
{
    AbrirDocumento();
    // Gathers the calls to both dialogs in order, so its size also tells whether a dialog was
    // opened at all.
    QStringList dialogos;
    TModuloDatos::DialogosArchivo().Guardar = [&](const QString &Titulo, const QString &Filtro,
                                                  const QString &Propuesto) {
        dialogos << Titulo + u'|' + Filtro + u'|' + Propuesto;
        // The path returned differs from the proposed one, so the file checked below shows that
        // the export obeys the dialog.
        return Fichero();
    };
    TModuloDatos::DialogosArchivo().Abrir = [&](const QString &, const QString &, const QString &Propuesto) {
        dialogos << QStringLiteral("Abrir ") + Propuesto;
        return Propuesto;
    };
    mensajes.Respuestas = {QStringLiteral("NO")}; // no names lines
    // A null lines table exports the header table alone, and the option changes the separator from
    // | to a semicolon.
    modulo->ExportarRegistros(cabeza, nullptr, QStringLiteral("propuesto.txt"),
                              QStringLiteral("SeparadorASCII=PuntoyComa"));
    // The filter alternates a label and its pattern, and the name passed by the caller comes last
    // as the proposal.
    EXPECT_EQ(dialogos, QStringList{QStringLiteral("Introducir el Nombre del Fichero de Texto|Archivos de Texto "
                                                   "(*.TXT)|*.TXT|Todos los Archivos (*.*)|*.*|propuesto.txt")});
    EXPECT_EQ(mensajes.Textos(QStringLiteral("C")),
              QStringList{QStringLiteral("¿Desea incluir la definición del formato de los campos?")});
    // The data starts at once, as the names were declined. There is no 0 after the 7 either: with
    // no lines table there is nothing to tell a header from.
    EXPECT_TRUE(Leer(Fichero()).startsWith("7;A\xF1o \x80;uno\xB7"
                                           "dos;10,5;"));

    // A "NO" to the import's question ends it before the dialog.
    mensajes.Mostrados.clear();
    mensajes.Respuestas = {QStringLiteral("NO")};
    EXPECT_EQ(modulo->ImportarRegistros(cabeza, nullptr, Fichero(), {}), QString());
    // Still the single entry left by the export.
    EXPECT_EQ(dialogos.size(), 1);
    EXPECT_EQ(mensajes.Textos(QStringLiteral("C")),
              QStringList{QStringLiteral("¿Realmente desea importar registros desde un fichero de texto (ASCII)?")});

    mensajes.Mostrados.clear();
    mensajes.Respuestas = {QStringLiteral("SI")};
    // This time the question is accepted and the dialog hands back the proposed path, which does
    // not exist; the import warns and returns an empty text.
    EXPECT_EQ(modulo->ImportarRegistros(cabeza, nullptr, folder.File(QStringLiteral("falta.txt")), {}), QString());
    EXPECT_EQ(mensajes.Textos(QStringLiteral("A")),
              QStringList{QStringLiteral("¡ El fichero ASCII origen no está preparado !")});

    cabeza->Close();
    mensajes.Mostrados.clear();
    // SinDialogo leaves out the questions, but the warning about a closed table is still given.
    modulo->ExportarRegistros(cabeza, nullptr, Fichero(), QStringLiteral("SinDialogo"));
    EXPECT_EQ(mensajes.Textos(QStringLiteral("A")),
              QStringList{QStringLiteral("¡La tabla o consulta debe estar activada previamente!")});
}

// The workbook's cells and widths as openpyxl reads them, as JSON.
QJsonObject LeerLibro(const QString &Ruta)
{
    // Starts at -1, so a run that leaves it unset does not pass for a successful one.
    int salida = -1;
    // The script marks each value with its type, num:, date: or time:, and leaves texts bare, so a
    // number stored as text cannot be taken for a number. Only widths set explicitly are returned.
    // The workbook's path reaches Python as sys.argv[1].
    const QString json = SalidaPrograma(
        QStringLiteral("/usr/bin/python3"),
        {QStringLiteral("-c"),
         QStringLiteral("import sys, json, datetime, decimal, openpyxl\n"
                        "ws = openpyxl.load_workbook(sys.argv[1]).active\n"
                        "def v(c):\n"
                        "  x = c.value\n"
                        "  if x is None: return None\n"
                        "  if isinstance(x, datetime.time): return 'time:' + x.strftime('%H:%M:%S')\n"
                        "  if isinstance(x, datetime.datetime): return 'date:' + x.strftime('%d/%m/%Y')\n"
                        "  if isinstance(x, (int, float)): return 'num:' + repr(x)\n"
                        "  return x\n"
                        "rows = [[v(c) for c in r] for r in ws.iter_rows()]\n"
                        "widths = {k: d.width for k, d in ws.column_dimensions.items() if d.customWidth}\n"
                        "print(json.dumps({'rows': rows, 'widths': widths}))\n"),
         Ruta},
        &salida);
    EXPECT_EQ(salida, 0) << json.toStdString();
    // Output that is not JSON gives an empty object, so the row counts checked by the tests fail
    // instead of the parsing.
    return QJsonDocument::fromJson(json.toUtf8()).object();
}

// Row 0 is the first row of the sheet, which holds the titles when they were asked for. An empty
// cell becomes a visible mark, so that it differs from a cell with an empty text.
QStringList Fila(const QJsonObject &Libro, int Indice)
{
    QStringList celdas;
    for (const QJsonValue &c : Libro[QStringLiteral("rows")].toArray()[Indice].toArray())
        celdas << (c.isNull() ? QStringLiteral("<vacía>") : c.toString());
    return celdas;
}

TEST_F(Exportacion, TheSpreadsheetHasWidthsByTypeOneTitleRowAndTypedCells)
{
    // Both columns are added before the table is opened, so that it has fields for them.
    Empresa(QStringLiteral("ALTER TABLE CABEZA ADD Foto IMAGE NULL"));
    Empresa(QStringLiteral("ALTER TABLE CABEZA ADD Nota VARCHAR(10) NULL"));
    // Foto and Nota get values in order 7, so their absence from the sheet cannot come from being
    // empty.
    Empresa(QStringLiteral("UPDATE CABEZA SET Foto = ?, Nota = 'n'"), {QByteArray("\x01\x02", 2)});
    Empresa(QStringLiteral("INSERT INTO CABEZA (Numero, Cliente, FechaPedido) VALUES (8, 'Sin fecha', NULL)"));
    AbrirDocumento();
    // The tag 999 keeps a field out of the workbook: Nota appears neither in the titles nor in the
    // rows, and the image column is left out as well.
    cabeza->FieldByName(QStringLiteral("Nota"))->SetTag(999);
    const QString libro = folder.File(QStringLiteral("libro.xlsx"));
    modulo->ExportarRegistrosAExcel(cabeza, nullptr, libro, QStringLiteral("SinDialogo"));
    const QJsonObject hoja = LeerLibro(libro);
    ASSERT_EQ(hoja[QStringLiteral("rows")].toArray().size(), 3); // exactly one title row
    // A title is the field's name with a space put before an inner capital, so FechaPedido becomes
    // Fecha Pedido.
    EXPECT_EQ(Fila(hoja, 0),
              (QStringList{QStringLiteral("Numero"), QStringLiteral("Cliente"), QStringLiteral("Observaciones"),
                           QStringLiteral("Importe"), QStringLiteral("Fecha Pedido"), QStringLiteral("Hora Pedido")}));
    // Inside a cell the line break is a single line feed, not the CR LF held in the table. The
    // amount, the date and the time are typed values, not texts.
    EXPECT_EQ(Fila(hoja, 1), (QStringList{QStringLiteral("num:7"), QStringLiteral("Año €"), QStringLiteral("uno\ndos"),
                                          QStringLiteral("num:10.5"), QStringLiteral("date:02/01/2026"),
                                          QStringLiteral("time:10:11:12")}));
    EXPECT_EQ(Fila(hoja, 2)[4], QStringLiteral("<vacía>")); // a zero date
    const QJsonObject anchos = hoja[QStringLiteral("widths")].toObject();
    // Widths in characters (the workbook stores them with the cell padding added).
    QStringList vistos;
    // QJsonObject keeps its keys sorted, which gives the columns from A to F. The cast to int
    // drops the fraction that the padding adds.
    for (const QString &k : anchos.keys())
        vistos << k + u'=' + QString::number(int(anchos[k].toDouble()));
    // Cliente takes 30 from its VARCHAR(30), while the TEXT column, which has no length of its
    // own, gets 40.
    EXPECT_EQ(vistos, (QStringList{QStringLiteral("A=10"), QStringLiteral("B=30"), QStringLiteral("C=40"),
                                   QStringLiteral("D=15"), QStringLiteral("E=10"), QStringLiteral("F=10")}));
}

TEST_F(Exportacion, TheSpreadsheetOfADocumentRepeatsItsTitleRows)
{
    AbrirDocumento();
    const QString libro = folder.File(QStringLiteral("doc.xlsx"));
    modulo->ExportarRegistrosAExcel(cabeza, lineas, libro, QStringLiteral("SinDialogo"));
    const QJsonObject hoja = LeerLibro(libro);
    // Header titles, the header, line titles and two lines make five rows.
    ASSERT_EQ(hoja[QStringLiteral("rows")].toArray().size(), 5);
    // The sheet is as wide as the six header fields, so the four line titles are followed by two
    // empty cells.
    EXPECT_EQ(Fila(hoja, 2),
              (QStringList{QStringLiteral("Numero"), QStringLiteral("Linea"), QStringLiteral("Texto"),
                           QStringLiteral("Importe"), QStringLiteral("<vacía>"), QStringLiteral("<vacía>")}));
    EXPECT_EQ(Fila(hoja, 4).mid(0, 4), (QStringList{QStringLiteral("num:7"), QStringLiteral("num:2"),
                                                    QStringLiteral("Tuerca"), QStringLiteral("num:0.75")}));
}

// Three documents of two lines each, the header table left on its last row:
// going back to the first re-reads the tables, and every document is written
// (the export stopped after the first, on fields the re-reading had freed).
TEST_F(Exportacion, EveryDocumentIsWrittenWhereverTheTableStood)
{
    // Together with order 7 from SetUp this makes three documents.
    for (int numero : {8, 9}) {
        Empresa(QStringLiteral("INSERT INTO CABEZA (Numero, Cliente) VALUES (?, 'Otro')"), {numero});
        for (int linea : {1, 2})
            Empresa(QStringLiteral("INSERT INTO LINEAS (Numero, Linea, Texto, Importe) VALUES (?, ?, 'Pieza', 1)"),
                    {numero, linea});
    }
    AbrirDocumento();
    // Leaves the table on order 9, so an export that began at the current row would miss the first
    // two orders.
    cabeza->Last();
    const QString libro = folder.File(QStringLiteral("documentos.xlsx"));
    modulo->ExportarRegistrosAExcel(cabeza, lineas, libro, QStringLiteral("SinDialogo"));
    const QJsonObject hoja = LeerLibro(libro);
    EXPECT_EQ(hoja[QStringLiteral("rows")].toArray().size(), 15); // per document: titles, header, titles, 2 lines
    // Documents take five rows each, so order 9 begins at row 10 with its titles, has its header
    // at 11 and its second line at 14.
    EXPECT_EQ(Fila(hoja, 11).value(0), QStringLiteral("num:9"));
    EXPECT_EQ(Fila(hoja, 14).mid(0, 2), (QStringList{QStringLiteral("num:9"), QStringLiteral("num:2")}));
}

TEST_F(Exportacion, TheSpreadsheetDialogsAndQuestions)
{
    AbrirDocumento();
    const QString libro = folder.File(QStringLiteral("viejo.xlsx"));
    // Not a workbook on purpose: the old content shows whether the file was replaced.
    Escribir(libro, QStringLiteral("viejo"));
    QStringList vistos;
    TModuloDatos::DialogosArchivo().Guardar = [&](const QString &Titulo, const QString &Filtro,
                                                  const QString &Propuesto) {
        vistos << Titulo + u'|' + Filtro + u'|' + Propuesto;
        // Returned without an extension. The question about replacing shows that .xlsx is added
        // before looking for an existing file.
        return folder.File(QStringLiteral("viejo"));
    };
    TModuloDatos::DialogosArchivo().AbrirConAplicacion = [&](const QString &Fichero) {
        vistos << QStringLiteral("Abrir ") + Fichero;
        // Answers as if no application could open the workbook, which must lead to a warning.
        return false;
    };
    // The NO to replacing ends the export there: no question about titles follows and the old file
    // keeps its content.
    mensajes.Respuestas = {QStringLiteral("NO")};
    modulo->ExportarRegistrosAExcel(cabeza, nullptr, QStringLiteral("Pedidos"), {});
    EXPECT_EQ(vistos, QStringList{QStringLiteral("Introducir el Nombre del Fichero de Excel|Archivos Excel "
                                                 "(*.xlsx)|*.XLSX|Todos los Archivos (*.*)|Pedidos.xlsx")});
    EXPECT_EQ(mensajes.Textos(QStringLiteral("C")),
              QStringList{QStringLiteral("El archivo ya existe. ¿Desea remplazarlo?")});
    EXPECT_EQ(Leer(libro), QByteArray("viejo"));

    mensajes.Mostrados.clear();
    // In order: replace the file, leave out the titles, open the result.
    mensajes.Respuestas = {QStringLiteral("SI"), QStringLiteral("NO"), QStringLiteral("SI")};
    modulo->ExportarRegistrosAExcel(cabeza, nullptr, QStringLiteral("Pedidos"), QStringLiteral("Silenciosa"));
    EXPECT_EQ(mensajes.Textos(QStringLiteral("C")).value(2),
              QStringLiteral("El resultado ha sido guardado en ") + libro +
                  QStringLiteral(". ¿Desea abrir el archivo y visualizar su contenido?"));
    // Entries 0 and 1 are the two save dialogs, so the opening comes third.
    EXPECT_EQ(vistos.value(2), QStringLiteral("Abrir ") + libro);
    EXPECT_EQ(mensajes.Textos(QStringLiteral("A")), QStringList{QStringLiteral("¡Imposible ejecutar la aplicación!")});
    // "NO" to the names question: no title row.
    EXPECT_EQ(LeerLibro(libro)[QStringLiteral("rows")].toArray().size(), 1);
}

// A cell's number is a double: integers it holds exactly stay numbers, larger
// ones keep every digit as text (9007199254740993 became ...992).
TEST_F(Exportacion, IntegersPastTwoToTheFiftyThirdKeepEveryDigit)
{
    Empresa(QStringLiteral("CREATE TABLE GRANDES (Clave INTEGER NOT NULL, Valor BIGINT NULL, "
                           "CONSTRAINT GRANDES_Clave1 PRIMARY KEY (Clave))"));
    // The first value is 2 to the 53rd, the last integer before doubles begin to skip some. The
    // next two lie one past it on either side of zero, and the fourth is the largest BIGINT.
    Empresa(QStringLiteral("INSERT INTO GRANDES VALUES (1, 9007199254740992), (2, 9007199254740993), "
                           "(3, -9007199254740993), (4, 9223372036854775807)"));
    const QString libro = folder.File(QStringLiteral("grandes.xlsx"));
    modulo->ExportarRegistrosAExcel(TablaEmpresa(QStringLiteral("GRANDES")), nullptr, libro,
                                    QStringLiteral("SinDialogo"));
    const QJsonObject hoja = LeerLibro(libro);
    QStringList valores;
    // Starts at 1 because row 0 has the titles; column 1 is Valor.
    for (int fila = 1; fila <= 4; ++fila)
        valores << Fila(hoja, fila).value(1);
    // Only the first value carries the num: mark; the other three come back as texts with their
    // digits intact.
    EXPECT_EQ(valores.join(u' ').toStdString(),
              "num:9007199254740992 9007199254740993 -9007199254740993 9223372036854775807");
}

// Texts longer than a cell holds are written cut, and the user is told once.
TEST_F(Exportacion, TextsCutToACellAreSaidOnce)
{
    // Both texts exceed the 32767 characters that an Excel cell can hold, so two rows are cut
    // while only one warning is expected.
    Empresa(QStringLiteral("INSERT INTO CABEZA (Numero, Observaciones) VALUES (8, ?), (9, ?)"),
            {QString(40000, u'a'), QString(33000, u'b')});
    AbrirDocumento();
    TModuloDatos::DialogosArchivo().Guardar = [this](const QString &, const QString &, const QString &) {
        return folder.File(QStringLiteral("largos"));
    };
    // No file of that name exists, so nothing is asked about replacing; the answers decline the
    // titles and the opening of the result.
    mensajes.Respuestas = {QStringLiteral("NO"), QStringLiteral("NO")};
    modulo->ExportarRegistrosAExcel(cabeza, nullptr, QStringLiteral("Pedidos"), {});
    EXPECT_EQ(mensajes.Textos(QStringLiteral("A")), QStringList{bcExcel::AvisoTextosRecortados});
    const QJsonObject hoja = LeerLibro(folder.File(QStringLiteral("largos.xlsx")));
    // Without titles row 0 is order 7 and row 1 is order 8, whose 40000 characters must be cut to
    // exactly the limit.
    EXPECT_EQ(Fila(hoja, 1).value(2).size(), bcExcel::MaxCaracteresCelda);
}

} // namespace
} // namespace qvn::test
