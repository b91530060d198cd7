#include "Generini.h"

#include "GanchosListas.h"
#include "UtilidadesDialogos.h"

#include <genew/data/Funciones.h>
#include <genew/data/Mensajes.h>
#include <genew/dialogs/ServiciosFormularios.h>
#include <genew/servicios/SeleccionOpciones.h>
#include <platform/ui/Application.h>
#include <platform/ui/Grids.h>

#include <QGuiApplication>
#include <QScreen>

namespace qvn {

TGeometriaRegistroINI GeometriaRegistroINI;

namespace {

// The part of an option between its first ":" and the next one (or the end).
QString ParteOpcion(const QString &Opcion)
{
    return ObtenerToken(1, Opcion, QStringLiteral(":"));
}

int Desescalar(int Valor)
{
    const int escala = ServiciosFormularios().ScaleValue(100);
    return escala > 0 ? Valor * 100 / escala : Valor;
}

} // namespace

const TMetaClass &TfGENERINI::StaticMetaClass()
{
    static const TMetaClass meta =
        TMetaClass(QStringLiteral("TfGENERINI"), &TForm::StaticMetaClass())
            .Method(QStringLiteral("FormCreate"), &TfGENERINI::FormCreate)
            .Method(QStringLiteral("FormShow"), &TfGENERINI::FormShow)
            .Method(QStringLiteral("FormResize"), &TfGENERINI::FormResize)
            .Method(QStringLiteral("FormDestroy"), &TfGENERINI::FormDestroy)
            .Method(QStringLiteral("StringGridEditButtonClick"), &TfGENERINI::StringGridEditButtonClick)
            .Method(QStringLiteral("pbAceptarClick"), &TfGENERINI::pbAceptarClick);
    return meta;
}

TfGENERINI::TfGENERINI(TComponent *AOwner) : TForm(AOwner, QStringLiteral("fGENERINI"))
{
    SetCaption(QStringLiteral("Editor de Registro INI"));
    SetClientSize(330, 300);
    SetKeyPreview(true);
    PanelControl = Add<TPanel>(this, QStringLiteral("PanelControl"), TAlign::alBottom, [](TPanel &p) {
        p.SetHeight(33);
        p.SetBevelOuter(TBevelCut::bvNone);
    });
    pbAceptar = Add<TButton>(PanelControl, QStringLiteral("pbAceptar"), {88, 4, 75, 25}, [](TButton &b) {
        b.SetCaption(QStringLiteral("&Aceptar"));
        b.SetHint(QStringLiteral("Aceptar los datos"));
    });
    pbCancelar = Add<TButton>(PanelControl, QStringLiteral("pbCancelar"), {165, 4, 75, 25}, [](TButton &b) {
        b.SetCaption(QStringLiteral("&Cancelar"));
        b.SetHint(QStringLiteral("Abandonar sin aceptar los datos"));
        b.SetModalResult(mrCancel);
        b.SetCancel(true);
    });
    PanelGrid = Add<TPanel>(this, QStringLiteral("PanelGrid"), TAlign::alClient,
                            [](TPanel &p) { p.SetBevelOuter(TBevelCut::bvNone); });
    Descripcion = Add<TLabel>(PanelGrid, QStringLiteral("Descripcion"), TAlign::alTop, [](TLabel &l) {
        l.SetWordWrap(true);
        QPalette paleta = l.palette();
        paleta.setColor(QPalette::WindowText, QColor(0, 0, 128));
        l.setPalette(paleta);
    });
    StringGrid = Add<TStringGrid>(PanelGrid, QStringLiteral("StringGrid"), TAlign::alClient, [](TStringGrid &g) {
        g.SetDefaultColWidth(145);
        g.SetColCount(2);
        g.SetRowCount(2);
        g.SetFixedRows(1);
        g.SetFixedCols(1);
    });
    StringGrid->SetOnSelectCell([this](TComponent *, int, int ARow, bool &CanSelect) {
        if (StringGrid->Cells(0, ARow).contains(QLatin1String("(*)")))
            CanSelect = false;
    });
    StringGrid->SetOnDrawCell([](TComponent *, int ACol, int ARow, TEstiloCelda &Estilo) {
        if (ARow == 0 || ACol == 0)
            Estilo.ColorTexto = QColor(0, 0, 128);
        Estilo.Negrita = ARow == 0;
        if (ARow > 0 && ACol == 0)
            Estilo.Texto = SepararPalabras(Estilo.Texto);
    });
    StringGrid->SetOnEditButtonClick([this](TComponent *Sender) { StringGridEditButtonClick(Sender); });
    pbAceptar->SetOnClick([this](TComponent *Sender) { pbAceptarClick(Sender); });
    SetOnCreate([this](TComponent *Sender) { FormCreate(Sender); });
    SetOnShow([this](TComponent *Sender) { FormShow(Sender); });
    SetOnResize([this](TComponent *Sender) { FormResize(Sender); });
    SetOnClose([this](TComponent *Sender, TCloseAction &Action) { FormClose(Sender, Action); });
    SetOnDestroy([this](TComponent *Sender) { FormDestroy(Sender); });
    SetOnKeyDown([this](TComponent *Sender, Word &Key, TShiftState Shift) { FormKeyDown(Sender, Key, Shift); });
    SetOnKeyPress([this](TComponent *, QChar &Key) { ServiciosFormularios().FormKeyPressStandard(*this, Key); });
}

void TfGENERINI::FormCreate(TComponent *)
{
    BordersHeight = height() - PanelGrid->height() - PanelControl->height() + 6;
    TGeometriaRegistroINI &g = GeometriaRegistroINI;
    if (g.Left == 0 && g.Top == 0) {
        if (const QScreen *pantalla = QGuiApplication::primaryScreen()) {
            const QRect zona = pantalla->availableGeometry();
            const int ancho = g.Width > 0 ? g.Width : width();
            const int alto = g.Height > 0 ? g.Height : height();
            move(zona.left() + (zona.width() - ancho) / 2, zona.top() + (zona.height() - alto) / 2);
        }
    }
    if (g.Left != 0)
        move(g.Left, y());
    if (g.Top != 0)
        move(x(), g.Top);
    if (g.Height != 0)
        resize(width(), g.Height);
    if (g.Width != 0)
        resize(g.Width, height());
    PrevFormLeft = x();
    PrevFormTop = y();
    PrevFormHeight = height();
    PrevFormWidth = width();
    IServiciosFormularios &servicios = ServiciosFormularios();
    servicios.ConfigurarForm(*this, {});
    g = {x(), y(), height(), width()};
    servicios.ConfigurarAspecto(*this);
    OpcionesLineas.clear();
}

void TfGENERINI::FormShow(TComponent *)
{
    PanelControl->SetVisible(true);
    StringGrid->SetEditing(true);
    const int alto = StringGrid->DefaultRowHeight();
    MaxHeight = StringGrid->RowCount() * (alto + 1) + BordersHeight + PanelControl->height();
    const TForm *principal = Application().MainForm();
    if (principal && principal->height() - ServiciosFormularios().ScaleValue(100) < MaxHeight)
        MaxHeight = BordersHeight + 20 * alto + 20;
    resize(width(), MaxHeight);
    for (int fila = StringGrid->FixedRows(); fila < StringGrid->RowCount(); ++fila)
        if (StringGrid->SelectCell(1, fila))
            break;
    StringGrid->SetFocus();
    ServiciosFormularios().SetInternacionalizacion(*this);
    const QString texto = Descripcion->Caption();
    Descripcion->SetCaption({});
    Descripcion->SetCaption(texto);
    if (texto.isEmpty())
        Descripcion->SetVisible(false);
    else
        MaxHeight += Descripcion->heightForWidth(PanelGrid->width()) + Descripcion->contentsMargins().top() +
                     Descripcion->contentsMargins().bottom();
    resize(width(), MaxHeight);
}

void TfGENERINI::FormResize(TComponent *)
{
    StringGrid->SetColWidths(1, std::max(0, StringGrid->viewport()->width() - StringGrid->ColWidths(0)));
    if (width() < StringGrid->ColWidths(0))
        resize(StringGrid->ColWidths(0), height());
    const int izquierda = (PanelControl->width() - 2 * pbAceptar->width() - 2) / 2;
    pbAceptar->move(izquierda, pbAceptar->y());
    pbCancelar->move(izquierda + pbAceptar->width() + 2, pbCancelar->y());
    if (MaxHeight > 0 && height() > MaxHeight)
        resize(width(), MaxHeight);
}

void TfGENERINI::FormClose(TComponent *, TCloseAction &)
{
    TGeometriaRegistroINI &g = GeometriaRegistroINI;
    auto recordar = [](int &Recordado, int Actual, int AlCrear) {
        Recordado = Actual == Recordado ? AlCrear : Desescalar(Actual);
    };
    recordar(g.Left, x(), PrevFormLeft);
    recordar(g.Top, y(), PrevFormTop);
    recordar(g.Height, height(), PrevFormHeight);
    recordar(g.Width, width(), PrevFormWidth);
}

void TfGENERINI::FormDestroy(TComponent *)
{
    GeometriaRegistroINI.Left = 0;
    GeometriaRegistroINI.Top = 0;
    OpcionesLineas.clear();
}

void TfGENERINI::FormKeyDown(TComponent *, Word &Key, TShiftState Shift)
{
    if (Key == vk::VK_ESCAPE) {
        Key = 0;
        Close();
    } else if (Key == vk::VK_F2 && Shift == TShiftState()) {
        Key = 0;
    } else {
        ServiciosFormularios().FormKeyDownStandard(*this, Key, Shift);
    }
}

QString TfGENERINI::OpcionDeClave(const QString &Clave) const
{
    return ValorLista(Clave, OpcionesLineas);
}

void TfGENERINI::AplicarOpcion(int Fila)
{
    const QString opcion = OpcionDeClave(StringGrid->Cells(0, Fila));
    if (opcion.isEmpty())
        return;
    if (opcion.contains(QLatin1String("ELLIPSIS")))
        StringGrid->SetEllipsis(Fila, true);
    else
        StringGrid->SetPickList(Fila, opcion.split(QLatin1Char(',')));
}

QStringList TfGENERINI::Lineas() const
{
    QStringList lineas;
    for (int fila = StringGrid->FixedRows(); fila < StringGrid->RowCount(); ++fila)
        lineas.append(StringGrid->Cells(0, fila) + QLatin1Char('=') + StringGrid->Cells(1, fila));
    return lineas;
}

void TfGENERINI::StringGridEditButtonClick(TComponent *)
{
    const int fila = StringGrid->Row();
    if (fila < StringGrid->FixedRows())
        return;
    const QString clave = StringGrid->Cells(0, fila);
    const QString opcion = OpcionDeClave(clave);
    const QString valor = StringGrid->Cells(1, fila);
    if (opcion.contains(QLatin1String("ELLIPSIS_RANGO"))) {
        const qsizetype puntos = valor.indexOf(QLatin1String(".."));
        QString desde = puntos < 0 ? valor : valor.left(puntos);
        QString hasta = puntos < 0 ? QString() : valor.mid(puntos + 2);
        MensajePedirTexto(QStringLiteral("Introduzca el valor Desde para ") + clave, desde);
        MensajePedirTexto(QStringLiteral("Introduzca el valor Hasta para ") + clave, hasta);
        StringGrid->SetCells(1, fila, desde + QStringLiteral("..") + hasta);
    } else if (opcion.contains(QLatin1String("ELLIPSIS_GA"))) {
        if (const auto &seleccion = GanchosListas().SeleccionGruposAnalisis) {
            StringGrid->SetCells(1, fila, LineaDeValor(seleccion(ParteOpcion(opcion), ValorDeLinea(valor))));
        }
    } else if (opcion.contains(QLatin1String("ELLIPSIS_VALORES"))) {
        const QString respuesta = SeleccionOpciones(
            QStringLiteral(
                "Titulo=Seleccione los valores\r\nFormato=0,0,300,0\r\nModo=Multiple\r\nOpciones=AccionCancelarON"),
            ParteOpcion(opcion).split(QLatin1Char(',')));
        if (!respuesta.startsWith(QLatin1String("Cancelar")))
            StringGrid->SetCells(1, fila,
                                 respuesta.split(QRegularExpression(QStringLiteral("\r?\n"))).join(QLatin1Char(',')));
    }
}

void TfGENERINI::pbAceptarClick(TComponent *)
{
    SetModalResult(mrOk);
}

} // namespace qvn
