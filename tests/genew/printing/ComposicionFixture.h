// A composer over in-memory formats and tables, with a scripted message
// service and the system's number conventions, for the print engine tests.
#pragma once

#include <genew/data/Mensajes.h>
#include <genew/printing/ComposicionImpreso.h>
#include <support/datos/MensajesGuionados.h>

#include <platform/rtl/FormatSettings.h>

#include <QMap>

#include <gtest/gtest.h>

namespace qvn::test {

class ComposicionFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        FormatSettings() = TFormatSettings();
        RegistrarServicioMensajes(&Mensajes);
        Composicion.Servicios.BuscarImpreso = [this](const QString &Codigo, TDefinicionImpreso &Definicion) {
            if (!Formatos.contains(Codigo))
                return false;
            Definicion = Formatos.value(Codigo);
            return true;
        };
        Composicion.Cabecera.AgregarColumna(QStringLiteral("Numero"), TFieldType::ftInteger);
        Composicion.Lineas.AgregarColumna(QStringLiteral("Numero"), TFieldType::ftInteger);
        Composicion.Lineas.AgregarColumna(QStringLiteral("Linea"), TFieldType::ftSmallint);
        Composicion.Lineas.AgregarColumna(QStringLiteral("LineaMemo"), TFieldType::ftSmallint);
        Composicion.CamposMaestros = {QStringLiteral("Numero")};
        Composicion.CamposClave = {QStringLiteral("Numero")};
        Composicion.FormatoImpreso = QStringLiteral("F1");
    }
    void TearDown() override
    {
        RegistrarServicioMensajes(nullptr);
        FormatSettings() = TFormatSettings();
    }

    // The format F1 (graphic, A4) with these lines (joined with CR LF).
    void Formato(const QStringList &Lineas, const QString &Formato_ = QStringLiteral("A4"),
                 const QString &Modo = QStringLiteral("Grafico"))
    {
        TDefinicionImpreso D;
        D.Codigo = QStringLiteral("F1");
        D.Descripcion = QStringLiteral("Factura");
        D.Modo = Modo;
        D.Formato = Formato_;
        D.Instrucciones = Lineas.join(QStringLiteral("\r\n"));
        Formatos[D.Codigo] = D;
    }
    void Documento(int Numero, const QVariantHash &Extra = {})
    {
        QVariantHash Valores = Extra;
        Valores[QStringLiteral("Numero")] = Numero;
        Composicion.Cabecera.AgregarFila(Valores);
    }
    void Linea(int Numero, int Linea_, const QVariantHash &Extra = {})
    {
        QVariantHash Valores = Extra;
        Valores[QStringLiteral("Numero")] = Numero;
        Valores[QStringLiteral("Linea")] = Linea_;
        Valores[QStringLiteral("LineaMemo")] = 0;
        Composicion.Lineas.AgregarFila(Valores);
    }
    TComposicionImpreso::TResultado ProcesarImpreso(TLienzoImpreso &Lienzo)
    {
        return Composicion.ProcesarImpreso(Lienzo);
    }

    MensajesGuionados Mensajes;
    QMap<QString, TDefinicionImpreso> Formatos;
    TComposicionImpreso Composicion;
};

} // namespace qvn::test
