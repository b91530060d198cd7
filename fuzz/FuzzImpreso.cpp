// The print composer on any format text: two documents of a few lines, in
// graphic mode on a page and in text mode on a printer, both on recording
// surfaces. Whatever the text, composing ends without a crash, within the
// page limit, and never asks the user more than its bounded prompts allow.
#include "FuzzEntrada.h"

#include <genew/data/Mensajes.h>
#include <genew/printing/ComposicionImpreso.h>

#include <QGuiApplication>

#include <cstdlib>

namespace {

// Questions take their default, prompts keep their text; nothing is shown.
class MensajesMudos : public qvn::IServicioMensajes
{
public:
    void Mensaje(const QString &, const QString &, QString &, const QString &) override {}
    QString GradoSilencioProceso() const override { return {}; }
    QString MensajeProceso() const override { return {}; }
    void SetMensajeProceso(const QString &) override {}
};

void Preparar()
{
    static bool hecho = false;
    if (hecho)
        return;
    hecho = true;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char nombre[] = "fuzz_impreso";
    static char *argv[] = {nombre, nullptr};
    // Text is measured with the installed fonts; the application lives as long as the process.
    new QGuiApplication(argc, argv);
    static MensajesMudos mensajes;
    qvn::RegistrarServicioMensajes(&mensajes);
}

void Componer(const QString &Instrucciones, const QString &Modo, bool Impresora)
{
    qvn::TComposicionImpreso c;
    qvn::TDefinicionImpreso formato;
    formato.Codigo = QStringLiteral("F");
    formato.Modo = Modo;
    formato.Formato = QStringLiteral("A4");
    formato.Instrucciones = Instrucciones;
    c.Servicios.BuscarImpreso = [&](const QString &codigo, qvn::TDefinicionImpreso &d) {
        d = formato;
        return codigo == formato.Codigo;
    };
    c.FormatoImpreso = formato.Codigo;
    c.Impresora = Impresora;
    c.ImpresionDirecta = true;
    c.Cabecera.AgregarColumna(QStringLiteral("Numero"), qvn::TFieldType::ftInteger);
    c.Cabecera.AgregarColumna(QStringLiteral("Nombre"), qvn::TFieldType::ftString);
    c.Lineas.AgregarColumna(QStringLiteral("Numero"), qvn::TFieldType::ftInteger);
    c.Lineas.AgregarColumna(QStringLiteral("Linea"), qvn::TFieldType::ftSmallint);
    c.Lineas.AgregarColumna(QStringLiteral("LineaMemo"), qvn::TFieldType::ftSmallint);
    c.Lineas.AgregarColumna(QStringLiteral("Texto"), qvn::TFieldType::ftMemo);
    c.Lineas.AgregarColumna(QStringLiteral("Importe"), qvn::TFieldType::ftFloat);
    c.CamposMaestros = {QStringLiteral("Numero")};
    c.CamposClave = {QStringLiteral("Numero")};
    for (int d = 1; d <= 2; ++d) {
        c.Cabecera.AgregarFila({{QStringLiteral("Numero"), d}, {QStringLiteral("Nombre"), QStringLiteral("Año")}});
        for (int l = 1; l <= 3; ++l)
            c.Lineas.AgregarFila({{QStringLiteral("Numero"), d},
                                  {QStringLiteral("Linea"), l},
                                  {QStringLiteral("LineaMemo"), 0},
                                  {QStringLiteral("Texto"), QStringLiteral("uno dos\r\ntres")},
                                  {QStringLiteral("Importe"), l * 1.5}});
    }
    qvn::TLienzoGrabacion lienzo(150, Impresora);
    c.ProcesarImpreso(lienzo);
    if (c.ContadorPaginas > qvn::TComposicionImpreso::MaxPaginas)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    Preparar();
    QString texto = qvn::fuzz::Texto(data, size);
    texto.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\n', QStringLiteral("\r\n"));
    Componer(texto, QStringLiteral("Grafico"), false);
    Componer(texto, QStringLiteral("Texto"), true);
    return 0;
}
