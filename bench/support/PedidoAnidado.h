// The floor of an order line's figures asked per row by functions: on a plain
// handle, functions of the bare engine that each step a prepared statement of
// their own per row, as the program's order-line functions do, and figure in
// C: "enviada_linea" (what was sent), "pte_cantidad" (what is still to send)
// and "pte_importe" (its amount in the base currency), each of (order, line).
// The quantity sent asks the company's alternative-unit switches as the
// program's does. Installed while the object lives.
#pragma once

#include <bench/support/LadosBench.h>

#include <cmath>
#include <string>
#include <string_view>

namespace qvn::bench {

// Each function has its own prepared statement, kept for the object's whole life and stepped again
// per call. SQLite holds pointers to the members as user data, so the object can be neither copied
// nor moved, and the handle must stay open until it is destroyed.
class FuncionesPedidoAnidadas
{
public:
    // The quantity sent sums Cantidad2 for articles with an alternative sales unit when
    // CantidadUdAltVenta is 'SI' and UdAltVentaEnPedido is 'NO', and Cantidad otherwise. A line
    // with nothing sent sums to NULL, which Calcular reads as 0.
    explicit FuncionesPedidoAnidadas(sqlite3 *Base) : base_(Base)
    {
        // The order and line are ?1 and ?2 throughout.
        const std::string enviada =
            "(SELECT CASE WHEN (SELECT G.CantidadUdAltVenta FROM PARAGENE G LIMIT 1) = 'SI' AND (SELECT "
            "G.UdAltVentaEnPedido FROM PARAGENE G LIMIT 1) = 'NO' THEN (SELECT SUM(CASE WHEN "
            "IFNULL(A.UnidadAlternativaVenta, '') <> '' THEN E.Cantidad2 ELSE E.Cantidad END) FROM LALBARAN E LEFT "
            "JOIN ARTICULO A ON A.Codigo = E.CodigoArticulo WHERE E.NumeroRegistro = ?1 AND E.LineaRegistro = ?2) "
            "ELSE (SELECT SUM(E.Cantidad) FROM LALBARAN E WHERE E.NumeroRegistro = ?1 AND E.LineaRegistro = ?2) END)";
        const std::string linea = " WHERE L.NumeroRegistro = ?1 AND L.Linea = ?2";
        // The two leading NULLs keep the quantity sent in column 2, where Calcular reads it for
        // the three figures.
        enviada_ = {Preparar(base_, ("SELECT NULL, NULL, " + enviada).c_str()), TFigura::Enviada};
        cantidad_ = {Preparar(base_, ("SELECT L.Estado, L.Cantidad, " + enviada + " FROM LPEDIDO L" + linea).c_str()),
                     TFigura::Pendiente};
        // Columns 3 to 10 are read by position in Calcular, so a change of order here must be made
        // there too. The join to PEDIDO is an inner one: a line without its order gives no row,
        // hence an amount of 0.
        importe_ = {Preparar(base_, ("SELECT L.Estado, L.Cantidad, " + enviada +
                                     ", L.Precio, L.Dto1, L.Dto2, L.Dto3, P.Cambio, (SELECT M.Decimales FROM MONEDA M "
                                     "WHERE M.Codigo = P.CodigoMoneda), (SELECT G.TipoCambioInvertido FROM PARAGENE G "
                                     "LIMIT 1), (SELECT B.Decimales FROM MONEDA B WHERE B.Codigo = (SELECT "
                                     "G.CodigoMonedaBase FROM PARAGENE G LIMIT 1)) FROM LPEDIDO L JOIN PEDIDO P ON "
                                     "P.NumeroRegistro = L.NumeroRegistro" +
                                     linea)
                                        .c_str()),
                    TFigura::Importe};
        // The user data tells the shared Calcular which statement and figure it is called for.
        for (TFuncion *f : {&enviada_, &cantidad_, &importe_})
            sqlite3_create_function_v2(base_, Nombre(f->Figura), 2, SQLITE_UTF8, f, &Calcular, nullptr, nullptr,
                                       nullptr);
    }
    ~FuncionesPedidoAnidadas()
    {
        // Registering a name with null callbacks removes the function, so it is gone before the
        // statement it steps is finalized.
        for (TFuncion *f : {&enviada_, &cantidad_, &importe_}) {
            sqlite3_create_function_v2(base_, Nombre(f->Figura), 2, SQLITE_UTF8, nullptr, nullptr, nullptr, nullptr,
                                       nullptr);
            sqlite3_finalize(f->Sentencia);
        }
    }
    FuncionesPedidoAnidadas(const FuncionesPedidoAnidadas &) = delete;
    FuncionesPedidoAnidadas &operator=(const FuncionesPedidoAnidadas &) = delete;

private:
    enum class TFigura
    {
        Enviada,
        Pendiente,
        Importe
    };
    struct TFuncion
    {
        sqlite3_stmt *Sentencia = nullptr;
        TFigura Figura = TFigura::Enviada;
    };

    static const char *Nombre(TFigura Figura)
    {
        return Figura == TFigura::Enviada     ? "enviada_linea"
               : Figura == TFigura::Pendiente ? "pte_cantidad"
                                              : "pte_importe";
    }
    // Halves go away from zero, on binary doubles: 12.346 with 2 decimals becomes 1234.6, then
    // 1235, then 12.35.
    static double Redondear(double Valor, int Decimales)
    {
        const double factor = std::pow(10.0, Decimales);
        return std::round(Valor * factor) / factor;
    }
    // A currency that is not found leaves NULL here and counts as having 2 decimals.
    static int Decimales(sqlite3_stmt *S, int Columna)
    {
        return sqlite3_column_type(S, Columna) == SQLITE_NULL ? 2 : sqlite3_column_int(S, Columna);
    }
    // NULL becomes an empty view. The view points into SQLite's own buffer and is valid just until
    // the statement is stepped or reset.
    static std::string_view TextoColumna(sqlite3_stmt *S, int Columna)
    {
        const auto *texto = reinterpret_cast<const char *>(sqlite3_column_text(S, Columna));
        return texto ? std::string_view(texto) : std::string_view();
    }
    // Gives 0 when the order line does not exist. For an amount, 10 ordered and 4 sent leave 6; at
    // price 25 that is 150, a first discount of 10 gives 135 and a second of 5 gives 128.25, which
    // is then converted to the base currency.
    static void Calcular(sqlite3_context *Contexto, int, sqlite3_value **Valores)
    {
        const TFuncion &f = *static_cast<TFuncion *>(sqlite3_user_data(Contexto));
        sqlite3_stmt *s = f.Sentencia;
        sqlite3_bind_value(s, 1, Valores[0]);
        sqlite3_bind_value(s, 2, Valores[1]);
        double resultado = 0;
        if (sqlite3_step(s) == SQLITE_ROW) {
            resultado = sqlite3_column_double(s, 2);
            if (f.Figura != TFigura::Enviada) {
                const std::string_view estado = TextoColumna(s, 0);
                resultado = sqlite3_column_double(s, 1) - resultado;
                // A finished or cancelled line has nothing left to send, and neither has one sent
                // in excess: 10 ordered and 12 sent would give -2.
                if (estado == "Terminado" || estado == "Anulado" || resultado < 0)
                    resultado = 0;
            }
            if (f.Figura == TFigura::Importe) {
                const int decimales = Decimales(s, 8);
                double valor = Redondear(resultado * sqlite3_column_double(s, 3), decimales);
                // Discounts apply in cascade, each to the amount already reduced and rounded, so
                // 10 and 5 take off 14.5 per cent and not 15. A NULL discount reads as 0 and
                // changes nothing.
                for (int dto = 4; dto <= 6; ++dto)
                    valor = Redondear(valor * (1 - sqlite3_column_double(s, dto) / 100), decimales);
                // With the inverted rate, 135 at a rate of 2 gives 67.5 instead of 270. A rate of
                // 0 or NULL falls to the product and yields 0, avoiding the division.
                const double cambio = sqlite3_column_double(s, 7);
                resultado = Redondear(TextoColumna(s, 9) == "SI" && cambio != 0 ? valor / cambio : valor * cambio,
                                      Decimales(s, 10));
            }
        }
        // Needed before the next call, since SQLite refuses to bind a statement that has been
        // stepped and not reset. It also ends the statement's read, and comes after the last use
        // of the column texts.
        sqlite3_reset(s);
        sqlite3_result_double(Contexto, resultado);
    }

    sqlite3 *base_;
    TFuncion enviada_, cantidad_, importe_;
};

} // namespace qvn::bench
