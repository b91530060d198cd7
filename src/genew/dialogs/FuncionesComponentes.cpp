#include "FuncionesComponentes.h"

#include <platform/base/TComponent.h>
#include <platform/data/Field.h>
#include <platform/ui/Application.h>
#include <platform/ui/DBGrids.h>
#include <platform/ui/TForm.h>

#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QPrinter>
#include <QPrinterInfo>
#include <QScreen>
#include <QThread>

namespace qvn {

TComponent *BuscarComponente(const TComponent *Owner, const QString &Nombre, bool Recursivo)
{
    if (!Owner)
        return nullptr;
    for (int i = 0; i < Owner->ComponentCount(); ++i) {
        TComponent *componente = Owner->Components(i);
        if (componente->Name().compare(Nombre, Qt::CaseInsensitive) == 0)
            return componente;
        if (Recursivo)
            if (TComponent *encontrado = BuscarComponente(componente, Nombre, true))
                return encontrado;
    }
    return nullptr;
}

bool EjecutarMetodo(TComponent *Objeto, const QString &NombreMetodo, TComponent *Emisor)
{
    if (!ExisteMetodo(Objeto, NombreMetodo))
        return false;
    try {
        return Objeto->InvokeMethod(NombreMetodo, Emisor);
    } catch (...) {
        return false;
    }
}

void EjecutarMetodoSinParametros(TComponent *Objeto, const QString &NombreMetodo)
{
    if (ExisteMetodo(Objeto, NombreMetodo))
        Objeto->InvokeMethod(NombreMetodo, nullptr);
}

bool ExisteMetodo(const TComponent *Objeto, const QString &NombreMetodo)
{
    return Objeto && Objeto->HasMethod(NombreMetodo);
}

bool ExistePropiedad(const TComponent *Componente, const QString &NombrePropiedad)
{
    return Componente && Componente->HasProperty(NombrePropiedad, Qt::CaseSensitive);
}

QVariant LeerPropiedad(const TComponent *Componente, const QString &NombrePropiedad)
{
    if (!ExistePropiedad(Componente, NombrePropiedad))
        return QString();
    try {
        return Componente->ReadProperty(NombrePropiedad);
    } catch (...) {
        return QString();
    }
}

void AsignarPropiedad(TComponent *Componente, const QString &NombrePropiedad, const QVariant &Valor)
{
    if (!ExistePropiedad(Componente, NombrePropiedad))
        return;
    try {
        Componente->WriteProperty(NombrePropiedad, Valor);
    } catch (...) {
        // A value the property refuses leaves it as it was.
    }
}

TForm *FormularioPropietario(const TComponent *Componente)
{
    for (TComponent *dueno = Componente ? Componente->Owner() : nullptr; dueno; dueno = dueno->Owner())
        if (auto *form = dynamic_cast<TForm *>(dueno))
            return form;
    return nullptr;
}

void TituloColumnaGrid(const QString &NombreCampo, const QString &Titulo, TDBGrid *Grid)
{
    if (!Grid)
        return;
    TDBGridColumns &columnas = Grid->Columns();
    for (int i = 0; i < columnas.Count(); ++i)
        if (columnas.Items(i)->FieldName().compare(NombreCampo, Qt::CaseInsensitive) == 0) {
            columnas.Items(i)->Title().SetCaption(Titulo);
            return;
        }
}

int AnchoCampo(const TField *Campo)
{
    if (!Campo)
        return 0;
    switch (Campo->DataType()) {
    case TFieldType::ftInteger:
    case TFieldType::ftLargeint:
    case TFieldType::ftAutoInc:
    case TFieldType::ftWord:
    case TFieldType::ftFloat:
    case TFieldType::ftCurrency:
    case TFieldType::ftBCD:
    case TFieldType::ftFMTBcd:
        return 13;
    case TFieldType::ftSmallint:
        return 5;
    case TFieldType::ftDate:
    case TFieldType::ftDateTime:
    case TFieldType::ftTimeStamp:
    case TFieldType::ftMemo:
    case TFieldType::ftWideMemo:
        return 10;
    case TFieldType::ftTime:
        return 8;
    default:
        return Campo->Size();
    }
}

void Esperar(int Milisegundos)
{
    const QDeadlineTimer plazo(Milisegundos);
    while (!plazo.hasExpired()) {
        Application().ProcessMessages();
        QThread::msleep(static_cast<unsigned long>(std::min<qint64>(10, std::max<qint64>(0, plazo.remainingTime()))));
    }
}

namespace {

QPoint ResolucionPantalla()
{
    if (const TForm *principal = Application().MainForm())
        return {principal->logicalDpiX(), principal->logicalDpiY()};
    if (const QScreen *pantalla = QGuiApplication::primaryScreen())
        return {qRound(pantalla->logicalDotsPerInchX()), qRound(pantalla->logicalDotsPerInchY())};
    return {96, 96};
}

// The current printer: the system's default one, at its own resolution.
QPrinter &Impresora()
{
    static QPrinter impresora(QPrinterInfo::defaultPrinter(), QPrinter::HighResolution);
    return impresora;
}

QPoint MargenFisico()
{
    QPrinter &impresora = Impresora();
    return impresora.pageLayout().paintRectPixels(impresora.resolution()).topLeft();
}

} // namespace

int PixelesPorPulgadaX()
{
    return ResolucionPantalla().x();
}

int PixelesPorPulgadaY()
{
    return ResolucionPantalla().y();
}

int PixelesPorPulgadaImpresoraX()
{
    return Impresora().logicalDpiX();
}

int PixelesPorPulgadaImpresoraY()
{
    return Impresora().logicalDpiY();
}

int MargenFisicoImpresoraX()
{
    return MargenFisico().x();
}

int MargenFisicoImpresoraY()
{
    return MargenFisico().y();
}

} // namespace qvn
