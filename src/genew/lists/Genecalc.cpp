#include "Genecalc.h"

#include <genew/dialogs/FuncionesComponentes.h>
#include <genew/dialogs/ServiciosFormularios.h>
#include <platform/rtl/Conversions.h>
#include <platform/rtl/Formatting.h>

#include <cmath>

namespace qvn {

TfGENECALC *fGENECALC = nullptr;

namespace {

const QStringList Operaciones{QStringLiteral("Sumar"), QStringLiteral("Restar"), QStringLiteral("Multiplicar"),
                              QStringLiteral("Dividir")};

// The calculator reads and writes the decimal comma whatever the conventions in force.
const TFormatSettings &FormatoCalculadora()
{
    static const TFormatSettings formato = [] {
        TFormatSettings f;
        f.DecimalSeparator = QLatin1Char(',');
        f.ThousandSeparator = QLatin1Char('.');
        return f;
    }();
    return formato;
}

bool LeerNumero(const QString &Texto, double &Valor)
{
    return !Texto.isEmpty() && !Texto.contains(QLatin1Char('.')) && TryStrToFloat(Texto, Valor, FormatoCalculadora());
}

} // namespace

const TMetaClass &TfGENECALC::StaticMetaClass()
{
    static const TMetaClass meta = TMetaClass(QStringLiteral("TfGENECALC"), &TForm::StaticMetaClass())
                                       .Method(QStringLiteral("FormCreate"), &TfGENECALC::FormCreate)
                                       .Method(QStringLiteral("FormShow"), &TfGENECALC::FormShow)
                                       .Method(QStringLiteral("FormActivate"), &TfGENECALC::FormActivate)
                                       .Method(QStringLiteral("PanelClick"), &TfGENECALC::PanelClick)
                                       .Method(QStringLiteral("BuscarDatosDBEdit"), &TfGENECALC::BuscarDatosDBEdit);
    return meta;
}

TfGENECALC::~TfGENECALC()
{
    if (fGENECALC == this)
        fGENECALC = nullptr;
}

TfGENECALC::TfGENECALC(TComponent *AOwner) : TForm(AOwner, QStringLiteral("fGENECALC"))
{
    SetCaption(QStringLiteral("Calculadora"));
    SetClientSize(190, 232);
    SetKeyPreview(true);
    SetPosition(TPosition::poMainFormCenter);
    PanelDisplay = Add<TPanel>(this, QStringLiteral("PanelDisplay"), {6, 6, 178, 34},
                               [](TPanel &p) { p.SetBevelOuter(TBevelCut::bvLowered); });
    Display = Add<TLabel>(PanelDisplay, QStringLiteral("Display"), {4, 4, 170, 26}, [](TLabel &l) {
        l.SetCaption(QStringLiteral("0"));
        l.SetAlignment(Qt::AlignRight | Qt::AlignVCenter);
        QFont f = l.font();
        f.setPointSize(14);
        f.setBold(true);
        l.setFont(f);
    });
    PanelTeclas = Add<TPanel>(this, QStringLiteral("PanelTeclas"), {6, 46, 178, 180},
                              [](TPanel &p) { p.SetBevelOuter(TBevelCut::bvNone); });
    // Name, caption, column and row of each key on a 4 x 5 board.
    struct TDefinicionTecla
    {
        const char *Nombre;
        const char *Caption;
        int Columna;
        int Fila;
    };
    static const TDefinicionTecla teclas[] = {
        {"fnPonerACero", "C", 0, 0},  {"fnApagar", "Off", 1, 0}, {"fnDividir", "/", 2, 0},
        {"fnMultiplicar", "x", 3, 0}, {"fn7", "7", 0, 1},        {"fn8", "8", 1, 1},
        {"fn9", "9", 2, 1},           {"fnRestar", "-", 3, 1},   {"fn4", "4", 0, 2},
        {"fn5", "5", 1, 2},           {"fn6", "6", 2, 2},        {"fnSumar", "+", 3, 2},
        {"fn1", "1", 0, 3},           {"fn2", "2", 1, 3},        {"fn3", "3", 2, 3},
        {"fnIgual", "=", 3, 3},       {"fn0", "0", 0, 4},        {"fnPuntoDecimal", ",", 2, 4}};
    for (const TDefinicionTecla &t : teclas) {
        const int ancho = QLatin1String(t.Nombre) == QLatin1String("fn0") ? 86 : 42;
        auto *tecla =
            Add<TPanel>(PanelTeclas, QLatin1String(t.Nombre), {t.Columna * 44, t.Fila * 36, ancho, 34}, [&](TPanel &p) {
                p.SetCaption(QLatin1String(t.Caption));
                p.SetBevelOuter(TBevelCut::bvRaised);
            });
        tecla->SetTag(1);
    }
    SetOnShow([this](TComponent *Sender) { FormShow(Sender); });
    SetOnActivate([this](TComponent *Sender) { FormActivate(Sender); });
    SetOnKeyPress([this](TComponent *Sender, QChar &Key) { FormKeyPress(Sender, Key); });
    SetOnClose([this](TComponent *Sender, TCloseAction &Action) { FormClose(Sender, Action); });
    SetOnCreate([this](TComponent *Sender) { FormCreate(Sender); });
}

void TfGENECALC::FormCreate(TComponent *)
{
    for (int i = 0; i < ComponentCount(); ++i)
        if (auto *tecla = dynamic_cast<TPanel *>(Components(i)); tecla && tecla->Tag() == 1)
            tecla->SetOnClick([this](TComponent *Sender) { PanelClick(Sender); });
    setFixedSize(size());
    IServiciosFormularios &servicios = ServiciosFormularios();
    servicios.ConfigurarForm(*this, QStringLiteral("Design,NoSizeable"));
    servicios.ConfigurarAspecto(*this);
    servicios.SetInternacionalizacion(*this);
}

void TfGENECALC::FormShow(TComponent *)
{
    ServiciosFormularios().SetInternacionalizacion(*this);
}

void TfGENECALC::FormActivate(TComponent *)
{
    update();
}

TPanel *TfGENECALC::Tecla(const QString &Operacion) const
{
    return dynamic_cast<TPanel *>(FindComponent(QStringLiteral("fn") + Operacion));
}

void TfGENECALC::PanelClick(TComponent *Sender)
{
    auto *tecla = dynamic_cast<TPanel *>(Sender);
    if (!tecla)
        return;
    tecla->SetBevelOuter(TBevelCut::bvLowered);
    tecla->repaint();
    Esperar(RetardoTecla);
    tecla->SetBevelOuter(TBevelCut::bvRaised);
    Operar(tecla->Name().mid(2));
}

QString TfGENECALC::FormatoDisplay(double Valor)
{
    return FormatFloat(QStringLiteral("0.##"), Valor, FormatoCalculadora());
}

void TfGENECALC::Operar(const QString &Operacion)
{
    QString n = Operacion;
    if (n == u"Apagar") {
        Close();
        return;
    }
    if (n == u"PonerACero") {
        OperacionPendiente.clear();
        OperandoAnterior.clear();
        Display->SetCaption(QStringLiteral("0"));
        return;
    }
    if (Display->Caption() == u"Error")
        Display->SetCaption(QStringLiteral("0"));
    if (Operaciones.contains(n) && Operaciones.contains(OperacionPendiente))
        n = QStringLiteral("Igual") + n;
    if (n == u"PuntoDecimal") {
        if (!Display->Caption().contains(QLatin1Char(',')))
            Display->SetCaption(Display->Caption() + QLatin1Char(','));
        return;
    }
    if (n.size() == 1 && n[0].isDigit()) {
        if (OperacionPendiente.isEmpty()) {
            Display->SetCaption(Display->Caption() == u"0" ? n : Display->Caption() + n);
        } else if (OperacionPendiente == u"Igual") {
            OperandoAnterior.clear();
            Display->SetCaption(n);
            OperacionPendiente.clear();
        } else if (!OperandoAnterior.isEmpty()) {
            Display->SetCaption(Display->Caption() + n);
        } else {
            OperandoAnterior = Display->Caption();
            Display->SetCaption(n);
        }
        return;
    }
    if (n.startsWith(QLatin1String("Igual"))) {
        const QString siguiente = n.mid(5);
        if (Operaciones.contains(OperacionPendiente)) {
            double a = 0;
            double b = 0;
            const bool leidos = LeerNumero(OperandoAnterior, a) && LeerNumero(Display->Caption(), b);
            double resultado = 0;
            bool valido = leidos;
            if (valido) {
                if (OperacionPendiente == u"Sumar")
                    resultado = a + b;
                else if (OperacionPendiente == u"Restar")
                    resultado = a - b;
                else if (OperacionPendiente == u"Multiplicar")
                    resultado = a * b;
                else if (b == 0)
                    valido = false;
                else
                    resultado = a / b;
            }
            if (!valido || !std::isfinite(resultado)) {
                Display->SetCaption(QStringLiteral("Error"));
                OperacionPendiente.clear();
                OperandoAnterior.clear();
                return;
            }
            Display->SetCaption(FormatoDisplay(resultado));
            OperandoAnterior.clear();
        }
        OperacionPendiente = siguiente.isEmpty() ? QStringLiteral("Igual") : siguiente;
        return;
    }
    if (Operaciones.contains(n))
        OperacionPendiente = n;
}

void TfGENECALC::FormKeyPress(TComponent *, QChar &Key)
{
    QString operacion;
    const QChar c = Key;
    if (c == QChar(8)) {
        QString texto = Display->Caption() == u"Error" ? QStringLiteral("0") : Display->Caption();
        texto.chop(1);
        Display->SetCaption(texto.isEmpty() ? QStringLiteral("0") : texto);
    } else if (c.isDigit() && c.unicode() < 128) {
        operacion = c;
    } else if (c == u'+') {
        operacion = QStringLiteral("Sumar");
    } else if (c == u'-') {
        operacion = QStringLiteral("Restar");
    } else if (c == u'/') {
        operacion = QStringLiteral("Dividir");
    } else if (c == u'*' || c == u'x' || c == u'X') {
        operacion = QStringLiteral("Multiplicar");
    } else if (c == u'=' || c == QChar(13)) {
        operacion = QStringLiteral("Igual");
    } else if (c == u',' || c == u'.') {
        operacion = QStringLiteral("PuntoDecimal");
    } else if (c == u'C' || c == u'c') {
        operacion = QStringLiteral("PonerACero");
    } else if (c == u'O' || c == u'o' || c == QChar(27)) {
        operacion = QStringLiteral("Apagar");
    }
    if (!operacion.isEmpty()) {
        Key = QChar();
        if (TPanel *tecla = Tecla(operacion))
            PanelClick(tecla);
    }
}

void TfGENECALC::FormClose(TComponent *, TCloseAction &Action)
{
    double valor = 0;
    ValorCalculado = LeerNumero(Display->Caption(), valor) ? valor : 0;
    Action = TCloseAction::caHide;
}

} // namespace qvn
