// A company that receives EDI messages: customer 1 (supplier code "PROV1",
// delivery point "P1", operational point "OP1") buys article A under its code
// "C-A"; customer 2 has settings without a closed-order configuration; the
// EDI and warehouse modules on the company connection; message files are
// written to the test's folder.
#pragma once

#include <support/ImprimirQString.h>
#include <support/Programas.h>
#include <support/datos/ModuloFixture.h>

#include <edi/MDOdette.h>
#include <platform/os/Clock.h>
#include <warehouse/MDAlmacen.h>
#include <warehouse/RegistroAlmacen.h>

#include <QFile>

namespace qvn::test {

class EDIFixture : public ModuloFixture
{
protected:
    void SetUp() override
    {
        ModuloFixture::SetUp();
        ASSERT_TRUE(
            EmpresaConTablas({QStringLiteral("PARAODET"), QStringLiteral("CFGEDI"), QStringLiteral("CLIENTE"),
                              QStringLiteral("DIRCCION"), QStringLiteral("ARTICULO"), QStringLiteral("CLIEARTI"),
                              QStringLiteral("DELINS"), QStringLiteral("LDELINS")}));
        Empresa("INSERT INTO CLIENTE (Codigo, Nombre, CIF, CodigoProveedor, CadenaConexionEDI) VALUES "
                "(1, 'Cliente Uno', 'B11111111', 'PROV1', ?), (2, 'Cliente Dos', 'B00000000', 'PROV2', ?)",
                {QStringLiteral("CodigoConfigEDIPedidosAbiertos=ABI\r\nCodigoConfigEDIPedidosCerrados=CER\r\n"
                                "NumeroBuzonPVA=8400001"),
                 QStringLiteral("CodigoConfigEDIPedidosAbiertos=ABI2")});
        Empresa("INSERT INTO DIRCCION (CodigoCliente, Tipo, CodigoDireccion, Nombre, PuntoOperacional) VALUES "
                "(1, 'Envio', 'P1', 'Planta Uno', 'OP1')");
        Empresa("INSERT INTO ARTICULO (Codigo, Descripcion) VALUES ('A', 'Articulo A'), ('B', 'Articulo B')");
        Empresa("INSERT INTO CLIEARTI (CodigoCliente, CodigoArticulo, CodigoAlternativo) VALUES (1, 'A', 'C-A'), "
                "(1, 'B', 'C-B')");
        Modulo();
        RegistrarModulosAlmacen();
        almacen = std::make_unique<TMDAlmacen>();
        odette = std::make_unique<TMDOdette>();
        mensajes.Mostrados.clear();
    }
    void TearDown() override
    {
        Clock::Reset();
        odette.reset();
        almacen.reset();
        ModuloFixture::TearDown();
    }

    // A message file of the test's folder with this text (Windows-1252 when Latin1).
    QString Archivo(const QString &Nombre, const QByteArray &Texto)
    {
        const QString ruta = Carpeta() + u'/' + Nombre;
        QFile archivo(ruta);
        EXPECT_TRUE(archivo.open(QIODevice::WriteOnly | QIODevice::Truncate));
        archivo.write(Texto);
        return ruta;
    }
    // A file of tests/edi/datos/mensajes.
    static QString Fichero(const QString &Nombre)
    {
        return SourceDir() + QStringLiteral("/tests/edi/datos/mensajes/") + Nombre;
    }
    // A configuration whose mapping is the file Mapeo of tests/edi/datos/mensajes.
    void ConfiguracionDeFichero(const QString &Codigo, const QString &Tipo, const QString &Formato,
                                const QString &Mapeo)
    {
        QFile archivo(Fichero(Mapeo));
        ASSERT_TRUE(archivo.open(QIODevice::ReadOnly)) << Mapeo;
        Configuracion(Codigo, Tipo, Formato, QString::fromUtf8(archivo.readAll()));
    }
    void Configuracion(const QString &Codigo, const QString &Tipo, const QString &Formato, const QString &Instrucciones)
    {
        Empresa("INSERT INTO CFGEDI (Codigo, TipoMensaje, FormatoMensaje, Instrucciones) VALUES (?, ?, ?, ?)",
                {Codigo, Tipo, Formato, Instrucciones});
    }
    // A company sending messages from mailbox 8400009 on 5 March 2025 at
    // 09:41:07 to customer Cliente (tax identifier B + eight times its last
    // digit, mailbox 84000 + its code) who knows it as CodigoProveedor.
    void Emisora(int Cliente, const QString &CodigoProveedor)
    {
        Clock::Set(QDateTime(QDate(2025, 3, 5), QTime(9, 41, 7)));
        Empresa("INSERT INTO PARAODET (IdRegistro, NumeroBuzonPVA) VALUES (1, '8400009')");
        Empresa("INSERT INTO CLIENTE (Codigo, Nombre, CIF, CodigoProveedor, CadenaConexionEDI) VALUES "
                "(?, ?, ?, ?, ?)",
                {Cliente, QStringLiteral("Cliente %1").arg(Cliente),
                 QStringLiteral("B") + QString(8, QString::number(Cliente).back()), CodigoProveedor,
                 QStringLiteral("NumeroBuzonPVA=84000%1").arg(Cliente)});
    }
    // The lines of a written message file, or "(sin fichero)".
    static QStringList LineasFichero(const QString &Ruta)
    {
        QFile archivo(Ruta);
        if (!archivo.open(QIODevice::ReadOnly))
            return {QStringLiteral("(sin fichero)")};
        QStringList lineas = QString::fromLatin1(archivo.readAll()).split(QLatin1String("\r\n"));
        lineas.removeLast();
        return lineas;
    }
    QStringList LogEDI()
    {
        return Filas(QStringLiteral("SELECT TipoDocumento, NumeroDocumento, Situacion FROM LOGEDI"));
    }

    // The message types an outside EDIFACT reader finds in a file, space separated, with its exit code.
    static std::pair<int, QString> MensajesEDIFACT(const QString &Archivo)
    {
        return CodigoYSalida(QStringLiteral("perl"),
                             {QStringLiteral("-MBusiness::Edifact::Interchange"), QStringLiteral("-e"),
                              QStringLiteral("$i = Business::Edifact::Interchange->new; $i->parse_file($ARGV[0]); "
                                             "print join(' ', map { $_->type() } @{$i->messages()});"),
                              Archivo});
    }
    // The loops an outside X12 reader finds in a file under a loop description of tests/edi/datos/mensajes.
    static std::pair<int, QString> LazosX12(const QString &Archivo, const QString &Descripcion)
    {
        return CodigoYSalida(
            QStringLiteral("perl"),
            {QStringLiteral("-MX12::Parser"), QStringLiteral("-e"),
             QStringLiteral("$p = X12::Parser->new; $p->parsefile(file => $ARGV[0], conf => $ARGV[1]); "
                            "while (my $l = $p->get_next_loop) { print \"$l \"; }"),
             Archivo, Fichero(Descripcion)});
    }

    // The rows of a statement on the company database, each as its columns
    // joined by "|" (numbers without trailing zeros, days as yyyy-MM-dd).
    QStringList Filas(const QString &Sentencia)
    {
        QStringList filas;
        auto consulta = database->Conexion()->Prepare(Sentencia);
        consulta->Execute();
        while (consulta->Next()) {
            QStringList columnas;
            for (int i = 0; i < consulta->ColumnCount(); ++i) {
                const QVariant v = consulta->Value(i);
                if (v.typeId() == QMetaType::QDateTime) {
                    columnas << v.toDateTime().toString(QStringLiteral("yyyy-MM-dd"));
                    continue;
                }
                if (v.typeId() == QMetaType::QString && v.toString().endsWith(QLatin1String(" 00:00:00.000"))) {
                    columnas << v.toString().left(10);
                    continue;
                }
                const auto numero = v.typeId() == QMetaType::QString ? std::nullopt : Decimal::FromVariant(v);
                columnas << (numero ? numero->Normalized().ToString() : v.toString());
            }
            filas << columnas.join(u'|');
        }
        return filas;
    }

    std::unique_ptr<TMDAlmacen> almacen;
    std::unique_ptr<TMDOdette> odette;
};

} // namespace qvn::test
