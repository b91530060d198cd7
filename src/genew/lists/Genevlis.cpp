#include "Genevlis.h"

#include "Genetext.h"

#include <genew/data/Funciones.h>
#include <genew/data/Mensajes.h>
#include <genew/dialogs/ServiciosFormularios.h>
#include <genew/modulo/ModuloDatos.h>
#include <genew/search/BusquedaRegistros.h>
#include <genew/servicios/SeleccionOpciones.h>
#include <platform/ui/Application.h>
#include <platform/ui/Grids.h>

#include <QGuiApplication>
#include <QScreen>

namespace qvn {

QString ModoVisorCampos = VisorCampos;
TGeometriaVisorCampos GeometriaVisorCampos;

namespace {

bool FilaProtegida(const TStringGrid &Grid, int Fila)
{
    return Grid.Cells(0, Fila).contains(QLatin1String("(*)"));
}

} // namespace

const TMetaClass &TfGENEVLIS::StaticMetaClass()
{
    static const TMetaClass meta = TMetaClass(QStringLiteral("TfGENEVLIS"), &TForm::StaticMetaClass())
                                       .Method(QStringLiteral("FormCreate"), &TfGENEVLIS::FormCreate)
                                       .Method(QStringLiteral("FormShow"), &TfGENEVLIS::FormShow)
                                       .Method(QStringLiteral("FormResize"), &TfGENEVLIS::FormResize)
                                       .Method(QStringLiteral("StringGridDblClick"), &TfGENEVLIS::StringGridDblClick)
                                       .Method(QStringLiteral("pbGrabarClick"), &TfGENEVLIS::pbGrabarClick)
                                       .Method(QStringLiteral("pbAjustar_AutoClick"), &TfGENEVLIS::pbAjustar_AutoClick);
    return meta;
}

TfGENEVLIS::TfGENEVLIS(TComponent *AOwner) : TForm(AOwner, QStringLiteral("fGENEVLIS")), modo_(ModoVisorCampos)
{
    SetCaption(QStringLiteral("Visor de Campos"));
    SetClientSize(400, 300);
    SetKeyPreview(true);
    PanelControl = Add<TPanel>(this, QStringLiteral("PanelControl"), TAlign::alBottom, [](TPanel &p) {
        p.SetHeight(33);
        p.SetBevelOuter(TBevelCut::bvNone);
    });
    pbGrabar = Add<TButton>(PanelControl, QStringLiteral("pbGrabar"), {123, 4, 75, 25}, [](TButton &b) {
        b.SetCaption(QStringLiteral("&Grabar"));
        b.SetHint(QStringLiteral("Grabar los datos"));
    });
    pbCancelar = Add<TButton>(PanelControl, QStringLiteral("pbCancelar"), {200, 4, 75, 25}, [](TButton &b) {
        b.SetCaption(QStringLiteral("&Cancelar"));
        b.SetHint(QStringLiteral("Abandonar sin grabar los datos"));
        b.SetModalResult(mrCancel);
        b.SetCancel(true);
    });
    PanelGrid = Add<TPanel>(this, QStringLiteral("PanelGrid"), TAlign::alClient,
                            [](TPanel &p) { p.SetBevelOuter(TBevelCut::bvNone); });
    StringGrid = Add<TStringGrid>(PanelGrid, QStringLiteral("StringGrid"), TAlign::alClient, [](TStringGrid &g) {
        g.SetDefaultColWidth(150);
        g.SetDefaultRowHeight(16);
        g.SetColCount(2);
        g.SetRowCount(2);
        g.SetFixedRows(1);
        g.SetFixedCols(1);
    });
    pbAjustar_Auto =
        Add<TSpeedButton>(PanelGrid, QStringLiteral("pbAjustar_Auto"), {1, 1, 16, 16}, [](TSpeedButton &b) {
            b.SetHint(QStringLiteral("Autoajustar la primera columna al contenido"));
            b.setFocusPolicy(Qt::NoFocus);
            b.SetCaption(QStringLiteral("↔"));
        });
    pbAjustar_Auto->raise();
    StringGrid->SetOnSelectCell([this](TComponent *, int, int ARow, bool &CanSelect) {
        if (FilaProtegida(*StringGrid, ARow))
            CanSelect = false;
    });
    StringGrid->SetOnDrawCell([this](TComponent *, int ACol, int ARow, TEstiloCelda &Estilo) {
        const QColor marino(0, 0, 128);
        if (ARow == 0) {
            Estilo.Negrita = true;
            Estilo.ColorTexto = marino;
        } else if (ACol == 0) {
            Estilo.ColorTexto = marino;
            Estilo.Texto = NombreVisible(Estilo.Texto);
        } else if (FilaProtegida(*StringGrid, ARow)) {
            Estilo.ColorTexto = palette().color(QPalette::Button).darker(115);
        }
    });
    StringGrid->SetOnDblClick([this](TComponent *Sender) { StringGridDblClick(Sender); });
    pbGrabar->SetOnClick([this](TComponent *Sender) { pbGrabarClick(Sender); });
    pbAjustar_Auto->SetOnClick([this](TComponent *Sender) { pbAjustar_AutoClick(Sender); });
    SetOnCreate([this](TComponent *Sender) { FormCreate(Sender); });
    SetOnShow([this](TComponent *Sender) { FormShow(Sender); });
    SetOnResize([this](TComponent *Sender) { FormResize(Sender); });
    SetOnClose([this](TComponent *Sender, TCloseAction &Action) { FormClose(Sender, Action); });
    SetOnKeyDown([this](TComponent *Sender, Word &Key, TShiftState Shift) { FormKeyDown(Sender, Key, Shift); });
    SetOnKeyPress([this](TComponent *, QChar &Key) { ServiciosFormularios().FormKeyPressStandard(*this, Key); });
}

QString TfGENEVLIS::NombreVisible(const QString &Nombre) const
{
    return OpcionesVisor.contains(QLatin1String("RespetarNombresCampos")) ? Nombre : SepararPalabras(Nombre);
}

QString TfGENEVLIS::PrimeraConexion(const QString &Nombre) const
{
    for (const QString &conexion : ConexionesCampos)
        if (ObtenerToken(1, conexion, QStringLiteral(">")).compare(Nombre, Qt::CaseInsensitive) == 0)
            return conexion;
    return {};
}

void TfGENEVLIS::FormCreate(TComponent *)
{
    AlturaBordes = height() - PanelGrid->height() - PanelControl->height() + 6;
    AnchoInicial = width();
    const TGeometriaVisorCampos &g = GeometriaVisorCampos;
    if (g.Left != 0 || g.Top != 0) {
        move(g.Left, g.Top);
        resize(g.Width > 0 ? g.Width : width(), g.Height > 0 ? g.Height : height());
    } else if (const QScreen *pantalla = QGuiApplication::primaryScreen()) {
        const QRect zona = pantalla->availableGeometry();
        move(zona.left() + (zona.width() - width()) / 2, zona.top() + (zona.height() - height()) / 2);
    }
    ConexionesCampos.clear();
    TextosMemo.clear();
    ServiciosFormularios().ConfigurarForm(*this, {});
}

void TfGENEVLIS::FormShow(TComponent *)
{
    if (!StringGrid->Cells(0, 0).startsWith(QLatin1String("      ")))
        StringGrid->SetCells(0, 0, QStringLiteral("      ") + StringGrid->Cells(0, 0));
    StringGrid->SetColWidths(0, 150);
    const int filas = StringGrid->RowCount() * (StringGrid->DefaultRowHeight() + 1);
    if (modo_ == VisorCampos) {
        PanelControl->SetVisible(false);
        SetCaption(QStringLiteral("Visor de Campos"));
        StringGrid->SetEditing(false);
        AlturaMaxima = filas + AlturaBordes;
    } else {
        PanelControl->SetVisible(true);
        if (modo_ == VisorCamposUsuario)
            SetCaption(QStringLiteral("Introducción de Campos de Usuario"));
        StringGrid->SetEditing(true);
        AlturaMaxima = filas + AlturaBordes + PanelControl->height();
    }
    const TForm *principal = Application().MainForm();
    if (principal && principal->height() - 100 < AlturaMaxima)
        AlturaMaxima = AlturaBordes + 20 * StringGrid->DefaultRowHeight() + 20;
    resize(width(), AlturaMaxima);
    for (int fila = StringGrid->FixedRows(); fila < StringGrid->RowCount(); ++fila)
        if (StringGrid->SelectCell(1, fila))
            break;
    StringGrid->SetFocus();
    ServiciosFormularios().SetInternacionalizacion(*this);
}

void TfGENEVLIS::FormResize(TComponent *)
{
    if (width() < StringGrid->ColWidths(0))
        resize(StringGrid->ColWidths(0), height());
    StringGrid->SetColWidths(1, std::max(0, StringGrid->viewport()->width() - StringGrid->ColWidths(0)));
    const int izquierda = (PanelControl->width() - pbGrabar->width() - pbCancelar->width() - 2) / 2;
    pbGrabar->move(izquierda, pbGrabar->y());
    pbCancelar->move(izquierda + pbGrabar->width() + 2, pbCancelar->y());
    if (AlturaMaxima > 0 && height() > AlturaMaxima)
        resize(width(), AlturaMaxima);
}

void TfGENEVLIS::FormClose(TComponent *, TCloseAction &)
{
    GeometriaVisorCampos = {x(), y(), height(), AnchoInicial};
}

void TfGENEVLIS::FormKeyDown(TComponent *, Word &Key, TShiftState Shift)
{
    const bool control = Shift == TShiftState(ssCtrl);
    if (Key == vk::VK_ESCAPE) {
        Key = 0;
        Close();
    } else if (Key == vk::VK_F2 && Shift == TShiftState()) {
        Key = 0;
        StringGridDblClick(StringGrid);
    } else if (control && Key == 'Z' && modo_ == VisorCampos) {
        Key = 0;
        Close();
    } else if (control && Key == vk::VK_ADD && modo_ != VisorCampos) {
        Key = 0;
        Close();
    } else {
        ServiciosFormularios().FormKeyDownStandard(*this, Key, Shift);
    }
}

void TfGENEVLIS::StringGridDblClick(TComponent *)
{
    const int fila = StringGrid->Row();
    if (fila < StringGrid->FixedRows() || FilaProtegida(*StringGrid, fila))
        return;
    const QString nombre = StringGrid->Cells(0, fila);
    try {
        if (modo_ == VisorCamposUsuario && ModuloDatos) {
            const QString tabla =
                ModuloDatos
                    ->ConsultarRegistroSinTabla(QStringLiteral("CAMPOUSR"), QStringLiteral("NombreCampo"), nombre,
                                                QStringLiteral("NombreTablaConexion"))
                    .toString();
            QVariantList valores;
            if (!tabla.isEmpty() && BuscarDatoFiltrado(tabla, 0, QString(), valores) && !valores.isEmpty())
                StringGrid->SetCells(1, fila, valores.first().toString());
        } else if (modo_ == VisorAgregarDatos) {
            const QString conexion = PrimeraConexion(nombre);
            const QString tabla = ObtenerToken(0, conexion, QStringLiteral(">"));
            if (tabla.contains(QLatin1Char('?'))) {
                StringGrid->SetCells(
                    1, fila,
                    SeleccionOpciones(QStringLiteral("Titulo=Selección de ") + SepararPalabras(nombre) +
                                          QStringLiteral("\r\nModo=Normal"),
                                      ObtenerToken(2, conexion, QStringLiteral(">")).split(QLatin1Char('/'))));
            } else if (!tabla.isEmpty()) {
                QVariantList valores;
                if (BuscarDatoFiltrado(tabla, 0, QString(), valores) && !valores.isEmpty()) {
                    const QString valor = valores.first().toString();
                    if (ObtenerToken(3, conexion, QStringLiteral(">")).contains(QLatin1String("Multiseleccion")))
                        StringGrid->SetCells(1, fila, StringGrid->Cells(1, fila) + valor + QLatin1Char(','));
                    else
                        StringGrid->SetCells(1, fila, valor);
                }
            }
        }
    } catch (const std::exception &) {
    }
    for (const QString &memo : TextosMemo) {
        const QString linea = QString(memo).replace(QStringLiteral("ÿ"), QStringLiteral("="));
        const qsizetype igual = linea.indexOf(QLatin1Char('='));
        if (igual < 0 || linea.left(igual).compare(nombre, Qt::CaseInsensitive) != 0)
            continue;
        const QString texto = EditarTexto(QStringLiteral("Titulo=Contenido del Campo: ") + AbreviarTexto(nombre, 1) +
                                              QStringLiteral("\r\nFormato=0,0,400,500"),
                                          ValorDeLinea(linea.mid(igual + 1)));
        StringGrid->SetCells(1, fila, LineaDeValor(texto));
        break;
    }
}

bool TfGENEVLIS::ValidarVisorCampos()
{
    if (modo_ != VisorAgregarDatos)
        return true;
    bool correcto = true;
    for (int fila = StringGrid->FixedRows(); fila < StringGrid->RowCount(); ++fila) {
        const QString nombre = StringGrid->Cells(0, fila);
        const QString conexion = PrimeraConexion(nombre);
        const QString tabla = ObtenerToken(0, conexion, QStringLiteral(">"));
        if (tabla.isEmpty())
            continue;
        QString valor = StringGrid->Cells(1, fila);
        if (tabla.contains(QLatin1Char('?'))) {
            if (!ObtenerToken(2, conexion, QStringLiteral(">")).split(QLatin1Char('/')).contains(valor)) {
                MensajeAviso(QStringLiteral("¡El valor para el campo ") + SepararPalabras(nombre) +
                             QStringLiteral(" es incorrecto!"));
                correcto = false;
            }
            continue;
        }
        const QString opciones = ObtenerToken(3, conexion, QStringLiteral(">"));
        if (opciones.contains(QLatin1String("Multiseleccion")) && valor.endsWith(QLatin1Char(','))) {
            valor.chop(1);
            StringGrid->SetCells(1, fila, valor);
        }
        if (opciones.contains(QLatin1String("NoValidar")) || valor.isEmpty() || !ModuloDatos)
            continue;
        for (const QString &parte : valor.split(QLatin1Char(',')))
            if (!ModuloDatos->ExisteRegistroSinTabla(tabla, parte)) {
                MensajeAviso(QStringLiteral("¡No existe el valor para el campo ") + SepararPalabras(nombre) +
                             QLatin1Char('!'));
                correcto = false;
                break;
            }
    }
    return correcto;
}

void TfGENEVLIS::pbGrabarClick(TComponent *)
{
    if (ValidarVisorCampos())
        SetModalResult(mrOk);
}

void TfGENEVLIS::pbAjustar_AutoClick(TComponent *)
{
    const QFontMetrics medidas(StringGrid->font());
    int maximo = 0;
    for (int fila = 1; fila < StringGrid->RowCount(); ++fila)
        maximo = std::max(maximo, medidas.horizontalAdvance(NombreVisible(StringGrid->Cells(0, fila))));
    if (maximo > StringGrid->ColWidths(0)) {
        const int aumento = maximo + 8 - StringGrid->ColWidths(0);
        StringGrid->SetColWidths(0, maximo + 8);
        resize(width() + aumento, height());
    }
    StringGrid->SetFocus();
}

} // namespace qvn
