#include <genew/informes/DefinicionInforme.h>

#include <support/TempFolder.h>

#include <QFile>
#include <gtest/gtest.h>

using namespace qvn;

namespace {

TDefinicionInforme Ejemplo()
{
    TDefinicionInforme D;
    D.Tablas = {"PEDIDO", "LPEDIDO"};
    D.Columnas = {"PEDIDO.NumeroPedido", "(ISNULL(PEDIDO.Nombre, 'x')) AS 'Nombre, completo'",
                  "LPEDIDO.Cantidad AS 'Cant'"};
    D.Restricciones = {"PEDIDO.Serie IN ('A','B')", "PEDIDO.Fecha >= :&Desde(DiaActual) "};
    D.Ordenacion = {"PEDIDO.NumeroPedido DESC"};
    D.Vinculos = {"PEDIDO.NumeroPedido = LPEDIDO.NumeroPedido"};
    D.Grupos = {"PEDIDO.NumeroPedido"};
    D.Sumatorios = {"LPEDIDO.Cantidad AS 'Cant'"};
    D.FormatoColumnas = "-1|40,5|20|";
    D.Opciones = "FormatoColumnar,OrientacionApaisada,";
    D.UsuariosAutorizados = "ANA,LUIS,";
    D.AplicacionesContenedoras = "Ventas,";
    return D;
}

} // namespace

TEST(DefinicionInforme, ListsSurviveSaveAndLoad)
{
    const TDefinicionInforme D = Ejemplo();
    const QString Texto = TextoInstrucciones(D);
    EXPECT_TRUE(
        Texto.startsWith("ListaTablas=PEDIDO,LPEDIDO,\r\nListaColumnas=PEDIDO.NumeroPedido,(ISNULL(PEDIDO.Nombre["
                         "coma] 'x')) AS 'Nombre[coma] completo',"));
    EXPECT_TRUE(Texto.endsWith("\r\nAplicacionesContenedoras=Ventas,"));
    EXPECT_EQ(Texto.split("\r\n").size(), 11);
    EXPECT_EQ(DefinicionDeInstrucciones(Texto), D);
}

TEST(DefinicionInforme, ListItemsWithoutEscapeSplitAtTheirCommas)
{
    const struct
    {
        QStringList Elementos;
        bool Escapar;
        QString Texto;
        QStringList Leidos;
    } Casos[] = {
        {{}, false, "", {}},
        {{"A", "B"}, false, "A,B,", {"A", "B"}},
        {{"PEDIDO.Serie = 'A,B'"}, false, "PEDIDO.Serie = 'A,B',", {"PEDIDO.Serie = 'A", "B'"}},
        {{"(F(a,b))"}, true, "(F(a[coma]b)),", {"(F(a,b))"}},
    };
    for (const auto &Caso : Casos) {
        EXPECT_EQ(TextoListaInforme(Caso.Elementos, Caso.Escapar), Caso.Texto);
        EXPECT_EQ(ListaInformeDeTexto(Caso.Texto, Caso.Escapar), Caso.Leidos) << Caso.Texto.toStdString();
    }
}

TEST(DefinicionInforme, KeysAreReadByNameWhateverTheirOrder)
{
    const TDefinicionInforme D = DefinicionDeInstrucciones(
        "opciones=FormatoFicha(2,5),\r\nlistatablas=CLIENTE,\r\nListaColumnas=CLIENTE.Codigo,");
    EXPECT_EQ(D.Tablas, QStringList{"CLIENTE"});
    EXPECT_EQ(D.Columnas, QStringList{"CLIENTE.Codigo"});
    EXPECT_EQ(D.Opciones, "FormatoFicha(2,5),");
    EXPECT_TRUE(D.FormatoColumnas.isEmpty());
    EXPECT_TRUE(D.Grupos.isEmpty());
}

TEST(DefinicionInforme, WidthsAreUsedOnlyWithOneEntryPerColumn)
{
    const struct
    {
        QString Formato;
        int Columnas;
        QStringList Entradas;
    } Casos[] = {
        {"", 3, {}},
        {"-1|40,5|20|", 3, {"-1", "40,5", "20"}},
        {"-1|40,5|", 3, {}},
        {"-1|40,5|20|10|", 3, {}},
    };
    for (const auto &Caso : Casos)
        EXPECT_EQ(EntradasFormatoColumnas(Caso.Formato, Caso.Columnas), Caso.Entradas) << Caso.Formato.toStdString();
}

TEST(DefinicionInforme, LayoutOptionsReadAndWritten)
{
    const struct
    {
        QString Texto;
        TOpcionesInforme Opciones;
        QString Escrito;
    } Casos[] = {
        {"FormatoColumnar,", {}, "FormatoColumnar,"},
        {"FormatoFicha(2,5),OrientacionApaisada,SepararPorPaginas,",
         {true, 2, 5, true, true},
         "FormatoFicha(2,5),OrientacionApaisada,SepararPorPaginas,"},
        {"FormatoFicha(x,y),", {true, 1, 3, false, false}, "FormatoFicha(1,3),"},
        {"", {}, "FormatoColumnar,"},
    };
    for (const auto &Caso : Casos) {
        const TOpcionesInforme O = OpcionesInformeDeTexto(Caso.Texto);
        EXPECT_EQ(O.FormatoFicha, Caso.Opciones.FormatoFicha) << Caso.Texto.toStdString();
        EXPECT_EQ(O.NumeroColumnasFicha, Caso.Opciones.NumeroColumnasFicha);
        EXPECT_EQ(O.NumeroLineasMemoFicha, Caso.Opciones.NumeroLineasMemoFicha);
        EXPECT_EQ(O.OrientacionApaisada, Caso.Opciones.OrientacionApaisada);
        EXPECT_EQ(O.SepararPorPaginas, Caso.Opciones.SepararPorPaginas);
        EXPECT_EQ(TextoOpcionesInforme(O), Caso.Escrito);
    }
}

TEST(DefinicionInforme, ExportFileIsWindows1252AndImportsBack)
{
    test::TempFolder Carpeta;
    const QString Archivo = Carpeta.Path() + "/INFORME.TXT";
    const QString Filtro = "SELECT PEDIDO.Descripción\r\nFROM PEDIDO\r\nWHERE PEDIDO.Serie = 'Ñ'";
    const QString Instrucciones = TextoInstrucciones(Ejemplo());
    // The data module's record buffer in its INI form: CR LF inside a value as "·".
    QString Texto = "NombreTabla=GeneradorInformes\r\nDescripcion=Pedidos por serie\r\n";
    Texto += "Filtro=" + QString(Filtro).replace("\r\n", "·") + "\r\n";
    Texto += "Instrucciones=" + QString(Instrucciones).replace("\r\n", "·") + "\r\n";
    QString Error;
    ASSERT_TRUE(EscribirArchivoWindows1252(Archivo, Texto, Error)) << Error.toStdString();
    QFile F(Archivo);
    ASSERT_TRUE(F.open(QIODevice::ReadOnly));
    const QByteArray Bytes = F.readAll();
    EXPECT_EQ(Bytes.count("\r\n"), 4);
    EXPECT_TRUE(Bytes.contains("Descripci\xF3n\xB7"
                               "FROM PEDIDO"));
    const TRegistroInforme R = RegistroInformeDeExportacion(Bytes);
    EXPECT_EQ(R.Descripcion, "Pedidos por serie");
    EXPECT_EQ(R.Filtro, Filtro);
    EXPECT_EQ(R.Instrucciones, Instrucciones);
}

TEST(DefinicionInforme, ExportRefusesACharacterWithoutWindows1252Byte)
{
    test::TempFolder Carpeta;
    const QString Archivo = Carpeta.Path() + "/INFORME.TXT";
    QString Error;
    EXPECT_FALSE(EscribirArchivoWindows1252(Archivo, QString::fromUtf8("Descripcion=Informe \u2200"), Error));
    EXPECT_TRUE(Error.contains(QString::fromUtf8("\u2200")));
    EXPECT_FALSE(QFile::exists(Archivo));
}
