// The FTP client against the loopback server: login, folders, transfers
// tried again on transient failures and given up after the bound, and the
// listing readers.
#include <platform/net/ClienteFTP.h>

#include <support/ImprimirQString.h>
#include <support/ServidorFTPPrueba.h>
#include <support/TempFolder.h>

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

using namespace qvn;
using namespace qvn::test;

namespace {

TCuentaFTP CuentaLocal(int Puerto, const QString &Clave)
{
    TCuentaFTP cuenta;
    cuenta.Servidor = QStringLiteral("127.0.0.1");
    cuenta.Puerto = Puerto;
    cuenta.Usuario = QStringLiteral("buzon");
    cuenta.Clave = Clave;
    cuenta.SegundosEspera = 10;
    return cuenta;
}

ServidorFTPPrueba::Opciones Fallos(int RETR, int Cortes)
{
    ServidorFTPPrueba::Opciones opciones;
    opciones.FallosRETR = RETR;
    opciones.CortesRETR = Cortes;
    return opciones;
}

class ClienteFTPPrueba : public ::testing::Test
{
protected:
    void SetUp() override
    {
        raiz = carpeta.File(QStringLiteral("raiz"));
        ASSERT_TRUE(QDir().mkpath(raiz + QStringLiteral("/IN/EDI/SUB")));
        EscribirArchivo(raiz + QStringLiteral("/IN/EDI/a.EDI"), "UNH+1+ORDERS'");
        EscribirArchivo(raiz + QStringLiteral("/IN/EDI/b c.EDI"), "UNH+2+ORDERS'");
    }
    void Servidor(ServidorFTPPrueba::Opciones opciones = {})
    {
        opciones.Usuarios = {{QStringLiteral("buzon"), QStringLiteral("se;creta"), raiz}};
        ASSERT_TRUE(servidor.Iniciar(opciones, carpeta.File(QStringLiteral("registro.txt"))));
    }
    TCuentaFTP Cuenta(const QString &Clave = QStringLiteral("se;creta")) const
    {
        return CuentaLocal(servidor.Puerto(), Clave);
    }
    void EnEDI()
    {
        cliente.Conectar(Cuenta());
        cliente.CambiarCarpeta(QStringLiteral("IN"));
        cliente.CambiarCarpeta(QStringLiteral("EDI"));
    }
    QStringList Ordenes() const { return servidor.Ordenes(QStringLiteral("buzon")); }

    TempFolder carpeta;
    QString raiz;
    ServidorFTPPrueba servidor;
    TClienteFTP cliente;
};

TEST_F(ClienteFTPPrueba, ARefusedLoginIsReportedWithoutThePassword)
{
    Servidor();
    try {
        cliente.Conectar(Cuenta(QStringLiteral("mala-clave")));
        FAIL() << "connected with a wrong password";
    } catch (const EFTPError &e) {
        EXPECT_EQ(e.Codigo, 530);
        EXPECT_FALSE(e.Message().contains(QStringLiteral("mala-clave")));
    }
    EXPECT_FALSE(cliente.Conectado());
    EXPECT_THROW(cliente.Listar(), EFTPError);
    EXPECT_FALSE(Ordenes().contains(QStringLiteral("LIST")));
}

TEST_F(ClienteFTPPrueba, FoldersAreEnteredOnePartAtATimeAndAMissingOneIsRefused)
{
    Servidor();
    EnEDI();
    const QStringList ordenes = Ordenes();
    // A reused connection goes back to the login folder first, then enters each part.
    const qsizetype edi = ordenes.lastIndexOf(QStringLiteral("CWD EDI"));
    ASSERT_GT(edi, 0) << ordenes.join(u'|').toStdString();
    EXPECT_EQ(ordenes.value(edi - 1), QStringLiteral("CWD IN"));
    EXPECT_EQ(cliente.CarpetaActual(), QStringLiteral("IN/EDI/"));

    try {
        cliente.CambiarCarpeta(QStringLiteral("NO-EXISTE"));
        FAIL() << "entered a missing folder";
    } catch (const EFTPError &e) {
        EXPECT_EQ(e.Codigo, 550);
    }
    EXPECT_EQ(cliente.CarpetaActual(), QStringLiteral("IN/EDI/"));
    cliente.CambiarCarpeta(QStringLiteral("/IN"));
    EXPECT_EQ(cliente.CarpetaActual(), QStringLiteral("/IN/"));
}

TEST_F(ClienteFTPPrueba, ListingsGiveTheFilesOfTheFolder)
{
    Servidor();
    EnEDI();
    const auto nombres = [](const QList<TEntradaFTP> &Entradas, TTipoEntradaFTP Tipo) {
        QStringList n;
        for (const TEntradaFTP &e : Entradas)
            if (e.Tipo == Tipo)
                n << e.Nombre;
        return n;
    };
    const QList<TEntradaFTP> mlsd = cliente.ListarMLSD();
    EXPECT_EQ(nombres(mlsd, TTipoEntradaFTP::Archivo),
              (QStringList{QStringLiteral("a.EDI"), QStringLiteral("b c.EDI")}));
    EXPECT_EQ(nombres(mlsd, TTipoEntradaFTP::Carpeta), QStringList{QStringLiteral("SUB")});
    EXPECT_EQ(mlsd.size(), 3) << "the current and parent folder lines are no entries";

    const QList<TEntradaFTP> lista = TClienteFTP::EntradasLista(cliente.Listar());
    EXPECT_EQ(nombres(lista, TTipoEntradaFTP::Archivo),
              (QStringList{QStringLiteral("a.EDI"), QStringLiteral("b c.EDI")}));
    EXPECT_EQ(cliente.ListarNombres(),
              (QStringList{QStringLiteral("SUB"), QStringLiteral("a.EDI"), QStringLiteral("b c.EDI")}));
}

TEST_F(ClienteFTPPrueba, TransientFailuresAreTriedAgainUpToTheBound)
{
    struct Caso
    {
        const char *Nombre;
        ServidorFTPPrueba::Opciones Opciones;
        bool Llega;
        int Intentos;
    };
    const Caso casos[] = {
        {"451 twice", Fallos(2, 0), true, 3},
        {"a dropped connection", Fallos(0, 1), true, 2},
        {"451 on every try", Fallos(99, 0), false, TClienteFTP::MaximoIntentos},
    };
    for (const Caso &caso : casos) {
        SCOPED_TRACE(caso.Nombre);
        ServidorFTPPrueba uno;
        ServidorFTPPrueba::Opciones opciones = caso.Opciones;
        opciones.Usuarios = {{QStringLiteral("buzon"), QStringLiteral("se;creta"), raiz}};
        ASSERT_TRUE(uno.Iniciar(opciones, carpeta.File(QStringLiteral("registro-%1.txt").arg(caso.Intentos))));
        TClienteFTP c;
        c.Conectar(CuentaLocal(uno.Puerto(), QStringLiteral("se;creta")));
        c.CambiarCarpeta(QStringLiteral("IN/EDI"));
        const QString local = carpeta.File(QStringLiteral("a-%1.EDI").arg(caso.Intentos));
        if (caso.Llega) {
            c.Descargar(QStringLiteral("a.EDI"), local);
            EXPECT_EQ(carpeta.Read(QFileInfo(local).fileName()), QByteArray("UNH+1+ORDERS'"));
        } else {
            EXPECT_THROW(c.Descargar(QStringLiteral("a.EDI"), local), EFTPError);
            EXPECT_FALSE(QFile::exists(local)) << "nothing half written";
        }
        EXPECT_EQ(c.IntentosUltimaOperacion(), caso.Intentos);
        EXPECT_TRUE(QFile::exists(raiz + QStringLiteral("/IN/EDI/a.EDI")));
    }
}

TEST_F(ClienteFTPPrueba, UploadAndDeleteAndAPermanentRefusalIsNotTriedAgain)
{
    Servidor();
    EnEDI();
    const QString local = carpeta.Write(QStringLiteral("sube.EDI"), "UNH+9+INVOIC'");
    cliente.Subir(local, QStringLiteral("subido.EDI"));
    EXPECT_EQ(carpeta.Read(QStringLiteral("raiz/IN/EDI/subido.EDI")), QByteArray("UNH+9+INVOIC'"));
    cliente.Borrar(QStringLiteral("a.EDI"));
    EXPECT_FALSE(QFile::exists(raiz + QStringLiteral("/IN/EDI/a.EDI")));
    EXPECT_THROW(cliente.Borrar(QStringLiteral("a.EDI")), EFTPError);
    EXPECT_EQ(cliente.IntentosUltimaOperacion(), 1);

    ServidorFTPPrueba negado;
    ServidorFTPPrueba::Opciones niega;
    niega.Usuarios = {{QStringLiteral("buzon"), QStringLiteral("x"), raiz}};
    niega.NegarSTOR = true;
    ASSERT_TRUE(negado.Iniciar(niega, carpeta.File(QStringLiteral("negado.txt"))));
    TClienteFTP otro;
    otro.Conectar(CuentaLocal(negado.Puerto(), QStringLiteral("x")));
    try {
        otro.Subir(local, QStringLiteral("otro.EDI"));
        FAIL() << "a refused upload succeeded";
    } catch (const EFTPError &e) {
        EXPECT_EQ(e.Codigo, 553);
    }
    EXPECT_EQ(otro.IntentosUltimaOperacion(), 1);
}

TEST(ListadosFTP, UnixAndDOSListingsAreRead)
{
    const QStringList lineas{
        QStringLiteral("total 12"),
        QStringLiteral("-rw-r--r--   1 ftp      ftp           512 Mar 15 10:01 DELINS 01.EDI"),
        QStringLiteral("drwxr-xr-x   2 ftp      ftp          4096 Mar 15  2024 ARCHIVO"),
        QStringLiteral("lrwxrwxrwx   1 ftp      ftp             7 Jan  1 00:00 ultimo -> a.EDI"),
        QStringLiteral("-rw-r--r--   1 4000 10 Jan  1 00:00 sin-grupo.EDI"),
        QStringLiteral("03-15-25  10:01AM                  512 ORDERS.EDI"),
        QStringLiteral("03-15-25  10:01AM       <DIR>          SALIDA"),
        QStringLiteral("??????????????????????????????????????nombre.EDI"),
    };
    const QList<TEntradaFTP> e = TClienteFTP::EntradasLista(lineas);
    ASSERT_EQ(e.size(), 6);
    EXPECT_EQ(e[0].Nombre, QStringLiteral("DELINS 01.EDI"));
    EXPECT_EQ(e[0].Tipo, TTipoEntradaFTP::Archivo);
    EXPECT_EQ(e[0].Tamano, 512);
    EXPECT_EQ(e[1].Tipo, TTipoEntradaFTP::Carpeta);
    EXPECT_EQ(e[2].Nombre, QStringLiteral("ultimo"));
    EXPECT_EQ(e[2].Tipo, TTipoEntradaFTP::Otro);
    EXPECT_EQ(e[3].Nombre, QStringLiteral("sin-grupo.EDI"));
    EXPECT_EQ(e[4].Nombre, QStringLiteral("ORDERS.EDI"));
    EXPECT_EQ(e[4].Tipo, TTipoEntradaFTP::Archivo);
    EXPECT_EQ(e[5].Tipo, TTipoEntradaFTP::Carpeta);
}

TEST(ListadosFTP, MLSDNamesFollowTheFirstBlankWhateverTheFacts)
{
    const QList<TEntradaFTP> e = TClienteFTP::EntradasMLSD({
        QStringLiteral("type=cdir;modify=20250315100100; ."),
        QStringLiteral("type=pdir;modify=20250315100100; .."),
        QStringLiteral("type=file;size=5;modify=20250315100100;perm=r;unix.mode=0644;unix.uid=0;unix.gid=0; a;b c.EDI"),
        QStringLiteral("Type=File;Size=7; siete.EDI"),
        QStringLiteral("type=dir;perm=el; SUB"),
        QStringLiteral("sinhechos"),
    });
    ASSERT_EQ(e.size(), 3);
    EXPECT_EQ(e[0].Nombre, QStringLiteral("a;b c.EDI"));
    EXPECT_EQ(e[0].Tamano, 5);
    EXPECT_EQ(e[0].Modificado, QStringLiteral("20250315100100"));
    EXPECT_EQ(e[1].Nombre, QStringLiteral("siete.EDI"));
    EXPECT_EQ(e[1].Tipo, TTipoEntradaFTP::Archivo);
    EXPECT_EQ(e[2].Tipo, TTipoEntradaFTP::Carpeta);
}

TEST(ListadosFTP, OnlyPlainNamesAreSafeLocalFileNames)
{
    for (const char *nombre : {"ORDERS.EDI", "a b.EDI", "x.y.z"})
        EXPECT_TRUE(TClienteFTP::NombreArchivoSeguro(QString::fromUtf8(nombre))) << nombre;
    for (const char *nombre : {"", ".", "..", "../x.EDI", "a/b.EDI", "a\\b.EDI", "C:x.EDI", "a..b", "a\tb", "a\nb"})
        EXPECT_FALSE(TClienteFTP::NombreArchivoSeguro(QString::fromUtf8(nombre))) << nombre;
}

} // namespace
