/*
 * Scrambles or unscrambles a buffer in place by adding or subtracting, with byte wraparound, the
 * table byte at the same position within each 1933-byte cycle. Both public calls share one walker
 * that takes a whole cycle at a time, mixes 16 bytes per vector step, then finishes the leftover
 * bytes one by one.
 */
#include "core/PScrambler.h"

#include <algorithm>
#include <cstring>

// 1932 printable characters and the closing zero: bytes at positions that
// leave 1932 after division by the cycle are left unchanged.
const char ScrambleTable[kScrambleCycle] =
    "E0>Zu3>)@kyjg.;Wh'SGK])M$(U_n-<]5AkuXY75'osqS=4_;F@N|g8=r#fsSL2iXQf1Dy%VMyFu{+laEipt8`qq4S_fT&wQ"
    ":V~o;J,/9-=17d;S'WRW4}GV=E&UNg^W^VL&_1Z~on0@PM4~q-|E9SpYJOz<:'LFHLp*+bO7GN~{Pe&BXQ(KIby'dq9rx2E9"
    "Nsc8WGl0n/9l%D43u,xLLX61^IsjZagcae20I3i|}r=$=c1#yMS.y|j|6642ZojKU_Kd_O.VLjsi|0JD6sY[(Valn{y#3qt'"
    "OMN3`jb8H)xzaK~5O[>dW|OT>jy55.S0I='_m>6WC~M^5jc5+IAJy<Q4u%92qy/%^IO~Av$@Rhx+#;Z3:MD|3$c,.*_uW.`$"
    "!/nfvku]H[z`5bRz}_@1CE~]DvR[as%IT2M%Bz>COGtS=K65rzZ'aPrvOcycf77$O3gd_nT5%TtP((C@'qK{6[m$-:JAH***"
    "pIx><GP1sc~OVjIt_Rgno,>,[:!R{^}k`YGO1(3T'Gq:E=BKwN[;M5MG;4&d|4WG8^m_th~G':pgALIotr//.4yT!WD/6z-y"
    "7jP|ej$86inigQb;83FoOYlUcc7}:x14zK.`PawS-V*2/:V_'}9X6j1mGX;_%ewj7}d$fD2,ExA^|zODe-jCcMgV::P_6*#B"
    "1;JUW;-jm`N=F6_w9r}N5/^iPw#N%~Df#=Mi7Ir@oOy&s3[`OM{WY>5^jQZO^oZ)/=mF$9VXMFz4#Lw6-SqeOZahuD1E-S98"
    "Ri]N)b.Drk0/#NhTGG^2U&{ntZ'&Sx(&n@)qR{uqy=oXO0Br;=`M<(5GiTe.V+J.zcld1vQw)eX_N}_X=>r44t=9[563NI*c"
    "v=*`B{~)RUQct&OeK|vx2Hw_G>X2XccW-N{9Kv4lyOY[!WK6J.zx[jlp<`T-LDX/ZtBX>t9JoMU.l{P$!EEd:jm_;9'iS=fj"
    "W|QjW>6B&vkf[l&ox['ue$w'.'3:W,'JR+rS8(mn#(oj<s[vlxpy`Y/(d^:=R-4i8V({/hAr=.Btd[Ue9!XA^W^9E^D[|8%V"
    "O._+0@oQ@SArE#HEf^.Wr6@6J$`FwSo}@Tf2XgU%cbITq1Y~6OOWJhay7O<.CC3i7zvvHm,m8k2=!'[ZesXj9i)`b4V/k}'="
    "6Q]60*A%Y+7ixa8R=x#+^he)Dsh4Z#kJ%=q*Osq9V/qpuC[rNk[j.HEm>(EIZL.&xzF@tczJ(O+x.E#k:d@Yp6_g.JRuz9!q"
    "/%#KRjo+bz+/-}qu(@chaQl55n:{1&9Y,9GzKvci:`-F%1L=7orQX*Gi1Lo^ihHB=AI:v,L.r3w$_#W-~owLbG]n;Mr;*v`t"
    "#_bu1yS#H)a^2r]w{lzDujP_!`&]F:BcBFl8zpajj0uy>HM[^G;~0T6Ezk:&-iffx}pjH@'x^;}'oo}nxQw]tM55G'f.>/(q"
    "ukj1@|/I<$p}j#Fm_X1z)*+mY3m[r}X-%>cgptt*.iNLP3I08j%oZM-&#I$*I9|*lU44aqgPN{'A!J+C&UEt@KZy`V3[3BX6"
    "5n/)US|20VE4k/JPLzvvU:uq,(mXnGMqBME{,ANGmn[hsV68|0'8tA+We$1*:0+*8%XeIes<q<FLr30_S*cH,F{6c)l=m/K^"
    "lr.5^o(.(0S$}yd3{k=pze{A@Lk8'A,1beN`5m{A{x;L/&+<7$GxYvr!$9'OFL-Ux6&GdJVP>vPLdFpKA`CrSw/rPpJ/Br/e"
    "i0f/=X2Y]h*b3X;Kgc/EwjUwW!LeHgTfuGUmN{../:!HxmSD_jCc83}Wq{xAO($#)6f,^qrNV|FL|$(U83QQL&]KbUEpIs:Q"
    "sl1]cqs#rDsn8:X}^*KA:r/C[$J[tZ!F`OJ(9:hP~TE]}4|=lab-H4sojT)mih/5T!'$u3|FuCe3}!n<016~8!1Go_S19$,X"
    "AukACcL<2#Z}";

namespace {

using Block16 = uint8_t __attribute__((vector_size(16)));

// Whole table cycles at a time keep the modulo out of the inner loop, which
// mixes 16 bytes per step.
template <typename Op>
void MixCycles(uint8_t* data, size_t size, Op op) {
    const auto* table = reinterpret_cast<const uint8_t*>(ScrambleTable);
    // Each cycle restarts at table index 0, so byte n is keyed by table[n % 1933]: byte 2000 lies
    // in the cycle starting at 1933 and uses table[67]. A size of 0 runs nothing.
    for (size_t start = 0; start < size; start += kScrambleCycle) {
        uint8_t* block = data + start;
        const size_t count = std::min(kScrambleCycle, size - start);
        size_t i = 0;
        // Vector loads never read past the block or the table, since i + 16 <= count <= 1933; a
        // full cycle takes 120 vector steps, covering 1920 bytes.
        for (; i + sizeof(Block16) <= count; i += sizeof(Block16)) {
            Block16 bytes;
            Block16 keys;
            std::memcpy(&bytes, block + i, sizeof(bytes));
            std::memcpy(&keys, table + i, sizeof(keys));
            bytes = op(bytes, keys);
            std::memcpy(block + i, &bytes, sizeof(bytes));
        }
        // The rest: 13 bytes in a full cycle, or fewer than 16 at the end of the data.
        for (; i < count; ++i) {
            block[i] = op(block[i], table[i]);
        }
    }
}

}  // namespace

void ScrambleBuffer(uint8_t* data, size_t size) {
    // The lambda is generic so one op serves both loops: on Block16 each lane wraps by itself, and
    // on single bytes the int sum is cut back to uint8_t by the declared return type, likewise
    // modulo 256.
    MixCycles(data, size, [](auto bytes, auto keys) -> decltype(bytes) { return bytes + keys; });
}

// Undoes ScrambleBuffer over a span with the same first byte: a byte 0x10 scrambled with key 0xF8
// becomes 0x08, and 0x08 minus 0xF8 wraps back to 0x10.
void UnscrambleBuffer(uint8_t* data, size_t size) {
    MixCycles(data, size, [](auto bytes, auto keys) -> decltype(bytes) { return bytes - keys; });
}
