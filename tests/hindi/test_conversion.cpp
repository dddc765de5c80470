/*
 * Checks the two converters between Kruti Dev text and Unicode, hindi::toUnicode and
 * hindi::toKrutiDev, against a table of known pairs and against syllables put together at random
 * from the layout's own rows. The _data functions turn the table or the layout into test rows, and
 * the function of the same name converts each row. Where a spelling may be read-only, the round
 * trip starts and ends in Unicode, because several Kruti Dev spellings can read as one Unicode
 * text while only one of them is written. Other rows pin down which problem is reported and at
 * which position, and the last test bounds how the running time grows.
 */
#include "hindi/Conversion.h"
#include "hindi/KrutiDevLayout.h"

#include <QRandomGenerator>
#include <QTest>

#include <QElapsedTimer>

#include <algorithm>
#include <limits>

namespace {

// Whether the converter writes the row's Unicode as the row's Kruti Dev text (the way the
// operators' keyboard types it), or the row's text is another way of typing it, only read.
enum Typing { Typed, ReadOnly };

// One row of the table below, used in both directions. The two strings don't match sign by sign,
// because Kruti Dev text follows the order in which signs are drawn and Unicode the order in which
// they are spoken. In "fcgkj" the f is the short i of बिहार, typed before its consonant c, while
// Unicode stores it after the ब.
struct Pair {
    // Becomes the name of the test row, so it should tell which rule broke when the row fails.
    const char* covers;
    QString kruti;
    // Needn't be in NFC: the tests that compare it with converted text normalise it first.
    QString unicode;
    // Typed demands that writing the Unicode gives exactly this Kruti Dev text, ReadOnly that it
    // gives some other text.
    Typing typing;
};

// Written from the layout and from Hindi, not from the converter: states, cities, names,
// salutations, the program's own captions, the test directory's texts, and a row for each rule.
const QList<Pair>& pairs()
{
    // Built on the first call and kept until the program ends, so the function can hand out a
    // reference. The reph shows the reordering best: in "dukZVd" the Z comes after the na and its
    // aa sign, yet in कर्नाटक the ra and virama it stands for come before the na. A new spelling
    // that is read but not written must be marked ReadOnly, or writesKrutiDevText fails on it.
    static const QList<Pair> rows = {
        {"state: uttar pradesh (tta, pra, half sha + aa)", "mÙkj izns'k", "उत्तर प्रदेश", Typed},
        {"state: uttar pradesh as the test directory types it (half ta and ta)", "mRrj izns'k", "उत्तर प्रदेश", ReadOnly},
        {"state: madhya pradesh (half dha + ya)", "e/; izns'k", "मध्य प्रदेश", Typed},
        {"state: bihar (short i)", "fcgkj", "बिहार", Typed},
        {"state: rajasthan (half sa before tha)", "jktLFkku", "राजस्थान", Typed},
        {"state: maharashtra (half ssa, tta with rakar under it)", "egkjk\"Vª", "महाराष्ट्र", Typed},
        {"state: haryana (nna as half + aa)", "gfj;k.kk", "हरियाणा", Typed},
        {"state: west bengal (short i over half sha)", "if'pe caxky", "पश्चिम बंगाल", Typed},
        {"state: delhi (short i, half la)", "fnYyh", "दिल्ली", Typed},
        {"state: punjab (anusvara)", "iatkc", "पंजाब", Typed},
        {"state: gujarat (u sign)", "xqtjkr", "गुजरात", Typed},
        {"state: karnataka (reph over na and aa)", "dukZVd", "कर्नाटक", Typed},
        {"state: tamil nadu", "rfeyukMq", "तमिलनाडु", Typed},
        {"state: kerala", "dsjy", "केरल", Typed},
        {"state: andhra pradesh (anusvara on aa, dha with rakar)", "vka/kz izns'k", "आंध्र प्रदेश", Typed},
        {"state: telangana", "rsyaxkuk", "तेलंगाना", Typed},
        {"state: odisha (o on a vowel letter)", "vksfM'kk", "ओडिशा", Typed},
        {"state: assam", "vle", "असम", Typed},
        {"state: jharkhand (kha as half + aa)", ">kj[kaM", "झारखंड", Typed},
        {"state: chhattisgarh (tta, nukta under ddha)", "NÙkhlx<+", "छत्तीसगढ़", Typed},
        {"state: uttarakhand", "mÙkjk[kaM", "उत्तराखंड", Typed},
        {"state: himachal pradesh", "fgekpy izns'k", "हिमाचल प्रदेश", Typed},
        {"state: jammu and kashmir (half ma, au on a vowel letter)", "tEew vkSj d'ehj", "जम्मू और कश्मीर", Typed},
        {"state: goa", "xksok", "गोवा", Typed},
        {"state: tripura (short i before tra)", "f=iqjk", "त्रिपुरा", Typed},
        {"state: manipur (short i before nna)", "ef.kiqj", "मणिपुर", Typed},
        {"state: meghalaya (gha as half + aa)", "es?kky;", "मेघालय", Typed},
        {"state: nagaland (ai with anusvara)", "ukxkySaM", "नागालैंड", Typed},
        {"state: mizoram (nukta under ja)", "fet+ksje", "मिज़ोरम", Typed},
        {"state: sikkim (kka in one piece)", "flfôe", "सिक्किम", Typed},
        {"state: sikkim as half ka and ka", "flfDde", "सिक्किम", ReadOnly},
        {"state: arunachal pradesh (ru)", "v#.kkpy izns'k", "अरुणाचल प्रदेश", Typed},

        {"city: lucknow (uu)", "y[kuÅ", "लखनऊ", Typed},
        {"city: agra", "vkxjk", "आगरा", Typed},
        {"city: varanasi", "okjk.klh", "वाराणसी", Typed},
        {"city: kanpur", "dkuiqj", "कानपुर", Typed},
        {"city: jaipur", "t;iqj", "जयपुर", Typed},
        {"city: bhopal (bha as half + aa)", "Hkksiky", "भोपाल", Typed},
        {"city: patna", "iVuk", "पटना", Typed},
        {"city: mumbai (ii after a consonant)", "eqacbZ", "मुंबई", Typed},
        {"city: kolkata", "dksydkrk", "कोलकाता", Typed},
        {"city: chennai (nna in one piece)", "psébZ", "चेन्नई", Typed},
        {"city: hyderabad (ai)", "gSnjkckn", "हैदराबाद", Typed},
        {"city: ahmedabad", "vgenkckn", "अहमदाबाद", Typed},
        {"city: pune", "iq.ks", "पुणे", Typed},
        {"city: indore", "bankSj", "इंदौर", Typed},
        {"city: prayagraj", "iz;kxjkt", "प्रयागराज", Typed},
        {"city: gorakhpur", "xksj[kiqj", "गोरखपुर", Typed},
        {"city: meerut", "esjB", "मेरठ", Typed},
        {"city: ghaziabad (short i before nukta letter)", "xkft+;kckn", "गाज़ियाबाद", Typed},
        {"city: noida (e on its own)", "uks,Mk", "नोएडा", Typed},
        {"city: dehradun", "nsgjknwu", "देहरादून", Typed},
        {"city: shimla", "f'keyk", "शिमला", Typed},
        {"city: chandigarh", "paMhx<+", "चंडीगढ़", Typed},
        {"city: amritsar (vocalic r sign)", "ve`rlj", "अमृतसर", Typed},
        {"city: srinagar", "Jhuxj", "श्रीनगर", Typed},
        {"city: udaipur", "mn;iqj", "उदयपुर", Typed},
        {"city: jodhpur", "tks/kiqj", "जोधपुर", Typed},
        {"city: gwalior (half ga before va)", "Xokfy;j", "ग्वालियर", Typed},
        {"city: raipur", "jk;iqj", "रायपुर", Typed},
        {"city: ranchi", "jkaph", "रांची", Typed},
        {"city: bhubaneswar (half sha before va)", "Hkqous'oj", "भुवनेश्वर", Typed},
        {"city: guwahati", "xqokgkVh", "गुवाहाटी", Typed},
        {"city: vadodara", "oMksnjk", "वडोदरा", Typed},
        {"city: surat", "lwjr", "सूरत", Typed},
        {"city: mathura", "eFkqjk", "मथुरा", Typed},
        {"city: haridwar (dva in one piece)", "gfj}kj", "हरिद्वार", Typed},
        {"city: rishikesh (vocalic r letter)", "_f\"kds'k", "ऋषिकेश", Typed},
        {"city: bareilly", "cjsyh", "बरेली", Typed},
        {"city: moradabad", "eqjknkckn", "मुरादाबाद", Typed},
        {"city: aligarh", "vyhx<+", "अलीगढ़", Typed},
        {"city: jhansi (candrabindu)", ">k¡lh", "झाँसी", Typed},
        {"city: bikaner", "chdkusj", "बीकानेर", Typed},

        {"name: ram lal", "jke yky", "राम लाल", Typed},
        {"name: sita devi", "lhrk nsoh", "सीता देवी", Typed},
        {"name: ganesh", "x.ks'k", "गणेश", Typed},
        {"name: suresh", "lqjs'k", "सुरेश", Typed},
        {"name: mahesh", "egs'k", "महेश", Typed},
        {"name: rajesh", "jkts'k", "राजेश", Typed},
        {"name: mukesh", "eqds'k", "मुकेश", Typed},
        {"name: anil", "vfuy", "अनिल", Typed},
        {"name: sunil", "lquhy", "सुनील", Typed},
        {"name: vijay", "fot;", "विजय", Typed},
        {"name: sanjay", "lat;", "संजय", Typed},
        {"name: manoj", "eukst", "मनोज", Typed},
        {"name: pramod", "izeksn", "प्रमोद", Typed},
        {"name: ashok", "v'kksd", "अशोक", Typed},
        {"name: sharma (reph over aa)", "'kekZ", "शर्मा", Typed},
        {"name: verma", "oekZ", "वर्मा", Typed},
        {"name: gupta (half pa)", "xqIrk", "गुप्ता", Typed},
        {"name: srivastava", "JhokLro", "श्रीवास्तव", Typed},
        {"name: tripathi", "f=ikBh", "त्रिपाठी", Typed},
        {"name: mishra (shra)", "feJk", "मिश्रा", Typed},
        {"name: pandey (half nna before dda)", "ik.Ms;", "पाण्डेय", Typed},
        {"name: chaturvedi (reph over e)", "prqosZnh", "चतुर्वेदी", Typed},
        {"name: dwivedi (short i before dva)", "f}osnh", "द्विवेदी", Typed},
        {"name: yadav", ";kno", "यादव", Typed},
        {"name: singh (short i, anusvara)", "flag", "सिंह", Typed},
        {"name: kumar", "dqekj", "कुमार", Typed},
        {"name: lakshmi (half ksha before ma)", "y{eh", "लक्ष्मी", Typed},
        {"name: saraswati", "ljLorh", "सरस्वती", Typed},
        {"name: parvati", "ikoZrh", "पार्वती", Typed},
        {"name: krishna (kri, half ssa, nna)", "—\".k", "कृष्ण", Typed},
        {"name: priya (short i before pa with rakar)", "fiz;k", "प्रिया", Typed},
        {"name: jyoti (half ja before ya)", "T;ksfr", "ज्योति", Typed},
        {"name: kiran", "fdj.k", "किरण", Typed},
        {"name: ankit", "vafdr", "अंकित", Typed},
        {"name: saurabh", "lkSjHk", "सौरभ", Typed},
        {"name: aditya (half ta before ya)", "vkfnR;", "आदित्य", Typed},
        {"name: harsh (reph over half ssa + aa)", "g\"kZ", "हर्ष", Typed},
        {"name: ishwar (ii letter)", "bZ'oj", "ईश्वर", Typed},
        {"name: usha (uu letter)", "Å\"kk", "ऊषा", Typed},
        {"name: aishwarya (ai letter, reph over ya + aa)", ",s'o;kZ", "ऐश्वर्या", Typed},
        {"name: om", "vkse", "ओम", Typed},

        {"salutation: shri", "Jh", "श्री", Typed},
        {"salutation: shrimati", "Jherh", "श्रीमती", Typed},
        {"salutation: kumari", "dqekjh", "कुमारी", Typed},
        {"salutation: doctor (candra o, ASCII digit)", "MkW0", "डॉ0", Typed},
        {"salutation: sushri", "lqJh", "सुश्री", Typed},

        {"caption: phone no. (colon after a comma)", "Qksu ua]%", "फोन नं,:", Typed},
        {"caption: mobile no. (o in one piece)", "e®ckby ua]%", "मोबाइल नं,:", ReadOnly},
        {"caption: serial no. (kra, candrabindu, colon after a space)", "Øek¡d- %", "क्रमाँक. :", Typed},
        {"caption: find", "[kksts", "खोजे", Typed},
        {"caption: back", "okil", "वापस", Typed},
        {"caption: choose (colon first and after a hyphen, ca as half + aa, ne as half + o)", "%& PkqU® &%",
            ":- चुने -:", ReadOnly},

        {"test directory: address (candra on aa with anusvara, two lines)", "12 xkWa/kh ekxZ\nfudV eafnj ",
            "12 गॉंधी मार्ग\nनिकट मंदिर ", Typed},
        {"test directory: address with a hyphen", "ch&4 ", "बी-4 ", Typed},
        {"test directory: address of a full stop", "- ", ". ", Typed},
        {"test directory: category", "lnL;", "सदस्य", Typed},
        {"test directory: sub-category (reph and short i in one syllable)", "okf\"kZd", "वार्षिक", Typed},
        {"test directory: sub-category, general", "lkekU;", "सामान्य", Typed},
        {"test directory: lifelong", "vkthou", "आजीवन", Typed},
        {"test directory: two spaces kept", "lhrk  nsoh", "सीता  देवी", Typed},
        {"test directory: colony", "x.ks'k uxj", "गणेश नगर", Typed},

        {"short i: before one consonant", "fdrkc", "किताब", Typed},
        {"short i: before two consonants", "fLFkfr", "स्थिति", Typed},
        {"short i: before two consonants, kta in one piece", "O;fä", "व्यक्ति", Typed},
        {"short i: before half ka and ta", "O;fDr", "व्यक्ति", ReadOnly},
        {"short i: before three consonants (na, ta, ra)", "efU=eaMy", "मन्त्रिमंडल", Typed},
        {"short i: before three consonants (sa, ta, ra)", "fL=;ksa", "स्त्रियों", Typed},
        {"short i: before three consonants (na, da, ra)", "bfUæ;", "इन्द्रिय", Typed},
        {"short i: before ssa and tta with rakar", "jkf\"Vª;", "राष्ट्रिय", Typed},
        {"short i: before a conjunct in one piece", "fo|k", "विद्या", Typed},
        {"short i: before a nukta letter", "fQ+Ye", "फ़िल्म", Typed},

        {"reph: over a consonant", "/keZ", "धर्म", Typed},
        {"reph: over the aa sign", "dk;kZy;", "कार्यालय", Typed},
        {"reph: over ii", "nt+hZ", "दर्ज़ी", Typed},
        {"reph: over o and before the anusvara", "dk;ksZa", "कार्यों", Typed},
        {"reph: typed after the anusvara", "dk;ksaZ", "कार्यों", ReadOnly},
        {"reph: over half forms", "ekDlZ", "मार्क्स", Typed},
        {"reph: over tta and half va", "dÙkZO;", "कर्त्तव्य", Typed},
        {"reph: with a short i in one syllable", "vkfFkZd", "आर्थिक", Typed},
        {"reph: with a short i, dharmik", "/kkfeZd", "धार्मिक", Typed},
        {"reph: with a short i, kirti", "dhfrZ", "कीर्ति", Typed},
        {"reph: drawn into the short i", "dhÆr", "कीर्ति", ReadOnly},
        {"reph: drawn into the short i with the anusvara", "Éd", "र्किं", ReadOnly},
        {"reph: with the anusvara in one piece", "dk;ks±", "कार्यों", ReadOnly},
        {"reph: over ii in one piece", "deÊ", "कर्मी", ReadOnly},
        {"reph: over ii, karmi", "dehZ", "कर्मी", Typed},
        {"reph: with a short i, murti", "ewfrZ", "मूर्ति", Typed},

        {"nukta: qa", "d+ye", "क़लम", Typed},
        {"nukta: under kha as half + aa", "[+kku", "ख़ान", Typed},
        {"nukta: typed after kha", "[k+ku", "ख़ान", ReadOnly},
        {"nukta: ghazal, two nukta letters", "x+t+y", "ग़ज़ल", Typed},
        {"nukta: zila", "ft+yk", "ज़िला", Typed},
        {"nukta: sadak", "lM+d", "सड़क", Typed},
        {"nukta: padhai (ii as b and Z)", "i<+kbZ", "पढ़ाई", Typed},
        {"nukta: fa", "Q+ksu", "फ़ोन", Typed},
        {"nukta: typed after the aa sign", "cMk+", "बड़ा", ReadOnly},
        {"nukta: under na composes into one letter (NFC)", "u+", "ऩ", Typed},

        {"half form: half fa with its nukta", "¶yw", "फ़्लू", Typed},
        {"half form: before a letter", "vPNk", "अच्छा", Typed},
        {"half form: before a conjunct in one piece", "eU=", "मन्त्र", Typed},
        {"half form: before dra in one piece", "dsUæ", "केन्द्र", Typed},
        {"half form: twice, before a letter", "mTToy", "उज्ज्वल", Typed},
        {"half form: before a letter with rakar", "jk\"Vª", "राष्ट्र", Typed},
        {"half form: before ya", "lH;", "सभ्य", Typed},
        {"half form: before kri", "laL—r", "संस्कृत", Typed},
        {"half form: of ksha before ya", "y{;", "लक्ष्य", Typed},
        {"half form: of ksha before a letter with a sign", "{ks=", "क्षेत्र", Typed},
        {"half form: of tra before ya", "oSfp«;", "वैचित्र्य", Typed},
        {"half form: of tta before va", "rÙo", "तत्त्व", Typed},
        {"half form: of double na completed by the stem", "izl™k", "प्रसन्न", ReadOnly},
        {"half form: second jha", "÷k", "झ", ReadOnly},
        {"half form: second dha", "èkeZ", "धर्म", ReadOnly},
        {"half form: third dha", "Ëkku", "धान", ReadOnly},
        {"half form: second sha", "Ükke", "शाम", ReadOnly},
        {"half form: ca as half + aa", "Pkk;", "चाय", ReadOnly},

        {"conjunct: tra", "i=", "पत्र", Typed},
        {"conjunct: jnya", "Kku", "ज्ञान", Typed},
        {"conjunct: shra", "Je", "श्रम", Typed},
        {"conjunct: ddha", "J)k", "श्रद्धा", Typed},
        {"conjunct: dya", "fo|ky;", "विद्यालय", Typed},
        {"conjunct: dva", "}kj", "द्वार", Typed},
        {"conjunct: dda", "jÌ", "रद्द", Typed},
        {"conjunct: dda, second form", "jí", "रद्द", ReadOnly},
        {"conjunct: dra", "pUæ", "चन्द्र", Typed},
        {"conjunct: kra", "Øe", "क्रम", Typed},
        {"conjunct: phra", "Ýkal", "फ्रांस", Typed},
        {"conjunct: kta", "Hkä", "भक्त", Typed},
        {"conjunct: kta as half ka and ta", "HkDr", "भक्त", ReadOnly},
        {"conjunct: kka", "iôk", "पक्का", Typed},
        {"conjunct: kri", "—i;k", "कृपया", Typed},
        {"conjunct: kri, second form", "Ñi;k", "कृपया", ReadOnly},
        {"conjunct: dri", "–f\"V", "दृष्टि", Typed},
        {"conjunct: dri as da and the r sign", "n`f\"V", "दृष्टि", ReadOnly},
        {"conjunct: hri", "ân;", "हृदय", Typed},
        {"conjunct: hna", "fpà", "चिह्न", Typed},
        {"conjunct: hya", "cká", "बाह्य", Typed},
        {"conjunct: hma", "czã", "ब्रह्म", Typed},
        {"conjunct: double na", "vé", "अन्न", Typed},
        {"conjunct: double tta", "iêh", "पट्टी", Typed},
        {"conjunct: double tta, second form", "iÍh", "पट्टी", ReadOnly},
        {"conjunct: tta ttha", "fpëh", "चिट्ठी", Typed},
        {"conjunct: tta ttha, second form", "fpÎh", "चिट्ठी", ReadOnly},
        {"conjunct: double dda", "vìk", "अड्डा", Typed},
        {"conjunct: double dda, second form", "vÏk", "अड्डा", ReadOnly},
        {"conjunct: dda ddha", "cqïk", "बुड्ढा", Typed},
        {"conjunct: dda ddha, second form", "cqÔk", "बुड्ढा", ReadOnly},
        {"conjunct: ru", "#i;k", "रुपया", Typed},
        {"conjunct: ruu", ":i", "रूप", Typed},
        {"conjunct: pra in one piece", "çse", "प्रेम", ReadOnly},
        {"conjunct: pra in one piece, second form", "Áse", "प्रेम", ReadOnly},
        {"conjunct: pra as pa and rakar", "izse", "प्रेम", Typed},
        {"conjunct: rakar after a stem", "xzke", "ग्राम", Typed},
        {"conjunct: rakar after bha as half + aa", "Hkze", "भ्रम", Typed},
        {"conjunct: rakar under tta", "Vªd", "ट्रक", Typed},
        {"conjunct: rakar under dda", "Mªe", "ड्रम", Typed},
        {"conjunct: ya-phala after tta", "Vîwc", "ट्यूब", Typed},
        {"conjunct: ya-phala, second form", "VÓwc", "ट्यूब", ReadOnly},
        {"conjunct: without a half form, the virama shown", "v³~d", "अङ्क", Typed},
        {"conjunct: nya and ca with the virama shown", "i¥~p", "पञ्च", Typed},
        {"conjunct: da and dha with the virama shown", "n~/k", "द्ध", ReadOnly},

        {"virama: ending a word", "fo}ku~", "विद्वान्", Typed},
        {"virama: ending jagat", "txr~", "जगत्", Typed},

        {"candrabindu: on aa", "ek¡", "माँ", Typed},
        {"candrabindu: on uu letter", "Å¡pk", "ऊँचा", Typed},
        {"candrabindu: on a", "pk¡n", "चाँद", Typed},
        {"candrabindu: on e with ai", "gSa", "हैं", Typed},

        {"anusvara: over e", "esa", "में", Typed},
        {"anusvara: over ii", "dgha", "कहीं", Typed},
        {"anusvara: over ii in one piece", "dgÈ", "कहीं", ReadOnly},
        {"anusvara: with short i in one piece", "Çlg", "सिंह", ReadOnly},
        {"anusvara: typed before the aa sign", "dak", "कां", ReadOnly},

        {"visarga: inside a word", "nq%[k", "दुःख", Typed},
        {"visarga: at the end of a word", "vr%", "अतः", Typed},
        {"visarga: after a consonant at the end", "iqu%", "पुनः", Typed},

        {"colon: after a digit", "12%30", "12:30", Typed},
        {"colon: after a space and at the end", "uke %", "नाम :", Typed},

        {"digits: Devanagari", "ƒ„… †‡ˆ ‰Š‹å", "१२३ ४५६ ७८९०", Typed},
        {"digits: ASCII stay", "12 xka/kh ekxZ 226001", "12 गांधी मार्ग 226001", Typed},
        {"digits: Windows-1252 bytes read as Latin-1", "\u0083\u0084\u0085", "१२३", ReadOnly},

        {"danda: after a word", "jke gSA", "राम है।", Typed},
        {"danda: double", "jke AA", "राम ॥", Typed},
        {"danda: three make a double and a single", "AAA", "॥।", Typed},
        {"danda: four make two doubles", "AAAA", "॥॥", Typed},

        {"punctuation: the layout's own", "] ( \\ & @ $ ¾ ¼ ½ ¿ À ^ * Þ ß ! -", ", ; ? - / + = ( ) { } ‘ ’ “ ” ! .",
            Typed},
        {"punctuation: quotes, second forms", "‘’“”", "‘’“”", ReadOnly},
        {"punctuation: avagraha and abbreviation sign", "•Œ", "ऽ॰", Typed},
        {"punctuation: avagraha and abbreviation sign, second forms", "·ñ", "ऽ॰", ReadOnly},
        {"punctuation: a no-break space stays", "jke\u00a0yky", "राम\u00a0लाल", Typed},
        {"punctuation: initials with full stops", "vkbZ-ch-,e-", "आई.बी.एम.", Typed},

        {"vowel: a", "vc", "अब", Typed},
        {"vowel: aa", "vkt", "आज", Typed},
        {"vowel: i", "bl", "इस", Typed},
        {"vowel: ii in one piece", "Ãn", "ईद", ReadOnly},
        {"vowel: ii as i and the reph", "bZn", "ईद", Typed},
        {"vowel: u", "mu", "उन", Typed},
        {"vowel: e", ",d", "एक", Typed},
        {"vowel: ai", ",suk", "ऐना", Typed},
        {"vowel: au", "vkSj", "और", Typed},
        {"vowel: o in one piece on a", "v¨e", "ओम", ReadOnly},
        {"vowel: candra o", "vkWfQl", "ऑफिस", Typed},
        {"vowel: candra o in one piece", "v‚fQl", "ऑफिस", ReadOnly},
        {"vowel: candra a", "vWD'ku", "ॲक्शन", Typed},
        {"vowel: candra e", ",W", "ऍ", Typed},

        {"vowel sign: o in one piece", "d¨", "को", ReadOnly},
        {"vowel sign: o in one piece, second form", "d®", "को", ReadOnly},
        {"vowel sign: au in one piece", "d©u", "कौन", ReadOnly},
        {"vowel sign: au", "dkSu", "कौन", Typed},
        {"vowel sign: candra o in one piece", "M‚DVj", "डॉक्टर", ReadOnly},
        {"vowel sign: e, second form", "d¢", "के", ReadOnly},

        {"consonant: kha in one piece", "£ku", "खान", ReadOnly},
        {"consonant: gha in one piece", "Äj", "घर", ReadOnly},
        {"consonant: gha as half + aa", "?kj", "घर", Typed},
        {"consonant: bha in one piece", "Òkjr", "भारत", ReadOnly},
        {"consonant: bha as half + aa", "Hkkjr", "भारत", Typed},
        {"consonant: lla", "dkGk", "काळा", Typed},
        {"consonant: nga with the virama shown", "ok³~e;", "वाङ्मय", Typed},
    };
    return rows;
}

// Fills the current test's data table from pairs(), so it may only be called from a _data
// function. Each row carries the same three columns, though a test fetches just the ones it needs.
void addPairs(bool typedOnly = false)
{
    // Qt Test needs the columns before the first row, and a row must stream its values in this
    // order and with these types.
    QTest::addColumn<QString>("kruti");
    QTest::addColumn<QString>("unicode");
    // A bool rather than the Typing enum, so that QFETCH needs no metatype for a type local to
    // this source.
    QTest::addColumn<bool>("typed");
    for (const Pair& pair : pairs()) {
        // A read-only spelling is written back as a different one, so a test that starts and ends
        // in Kruti Dev text has to leave it out.
        if (!typedOnly || pair.typing == Typed)
            QTest::newRow(pair.covers) << pair.kruti << pair.unicode << (pair.typing == Typed);
    }
}

// Makes the failure message for a conversion that should have had no problems: a line for each
// problem, with its position and description, or an empty string if there are none. The text must
// be the input of that conversion, not its result, because the positions count in the input.
QString problemsOf(const hindi::Converted& converted, QStringView text)
{
    QStringList lines;
    for (const hindi::Problem& problem : converted.problems)
        lines.append(QString::number(problem.position) + QStringLiteral(": ") + hindi::describe(problem, text));
    return lines.join(u'\n');
}

// A Unicode text converted to Kruti Dev text and back, with the problems of each way.
struct RoundTrip {
    // The positions of its problems count in the Unicode text that was passed to roundTrip.
    hindi::Converted kruti;
    // Read from kruti.text, so the positions of its problems count there and not in the original
    // Unicode.
    hindi::Converted unicode;
};

// Runs the second conversion even if the first reported problems, so callers check the problems of
// both before they trust the final text. The input is not normalised here; a caller that expects
// to get its own text back must pass NFC, because that is what toUnicode gives.
RoundTrip roundTrip(const QString& unicode)
{
    hindi::Converted kruti = hindi::toKrutiDev(unicode);
    hindi::Converted back = hindi::toUnicode(kruti.text);
    // Moving is only possible now: the second conversion has already read kruti.text.
    return {std::move(kruti), std::move(back)};
}

// The consonants, vowels and vowel signs of the layout, as Unicode, for random syllables.
struct Letters {
    // One QChar for each letter is enough, since the Devanagari block lies within the BMP and
    // needs no surrogates.
    QList<QChar> consonants;
    QList<QChar> vowels;
    QList<QChar> signs;
};

// Takes the letters from the layout table itself, so a letter added there is tried at random
// without a change here. The letters that the layout builds from two codes have no row of their
// own and are added by hand at the end.
Letters layoutLetters()
{
    Letters letters;
    for (const hindi::LayoutRow& row : hindi::krutiDevLayout()) {
        const QStringView reads(row.reads);
        // A row that reads as several characters, such as a conjunct or a half form with its
        // virama, is not a single letter; randomWord makes clusters itself by putting viramas
        // between consonants.
        if (reads.size() != 1)
            continue;
        const QChar c = reads[0];
        // Kinds are matched by their exact names. Any other kind gives a null list, and the row is
        // passed over.
        QList<QChar>* list = row.kind == "consonant" ? &letters.consonants
            : row.kind == "vowel"                    ? &letters.vowels
            : row.kind == "vowel sign"               ? &letters.signs
                                                     : nullptr;
        // Two codes can read as the same letter. Keeping it once stops it from being picked more
        // often than the others.
        if (list && !list->contains(c))
            list->append(c);
    }
    // The vowels the layout draws as a vowel and a sign (आ ई ऐ ओ औ ऑ), and the nukta letters.
    for (const QChar c : QStringView(u"\u0906\u0908\u0910\u0913\u0914\u0911"))
        letters.vowels.append(c);
    // NFC keeps the first three of these as one code point but splits the other eight, U+0958 to
    // U+095F, into letter and nukta. The words therefore contain both shapes once randomWord has
    // normalised them.
    for (const QChar c : QStringView(u"\u0929\u0931\u0934\u0958\u0959\u095A\u095B\u095C\u095D\u095E\u095F"))
        letters.consonants.append(c);
    return letters;
}

// A Devanagari word of one to four random syllables: clusters of up to three letters, perhaps a
// reph, a nukta, a vowel sign, an anusvara, a candrabindu or a visarga, or a dead letter at the end.
QString randomWord(QRandomGenerator& random, const Letters& letters)
{
    // bounded(n) gives 0 to n - 1, so the list must not be empty; the calling test checks the
    // sizes of the lists before it makes words.
    auto pick = [&random](const QList<QChar>& list) { return list[random.bounded(int(list.size()))]; };
    QString word;
    const int syllables = 1 + random.bounded(4);
    for (int s = 0; s < syllables; ++s) {
        // About one syllable in six is a vowel letter. It takes no reph, cluster or vowel sign,
        // but it can still get one of the marks at the end of the loop.
        if (random.bounded(6) == 0) {
            word.append(pick(letters.vowels));
        } else {
            // A ra with a virama in front of the cluster is what becomes a reph. In Unicode it
            // comes first in the syllable, although Kruti Dev text has its sign after it.
            if (random.bounded(6) == 0)
                word.append(u"\u0930\u094D");
            // One to three consonants, joined by viramas: three of them make letter, virama,
            // letter, virama, letter, with no virama after the last.
            const int count = 1 + random.bounded(3);
            for (int i = 0; i < count; ++i) {
                if (i > 0)
                    word.append(u'\u094D');
                const QChar letter = pick(letters.consonants);
                word.append(letter);
                // Only a letter without a nukta may get one. The letters from U+0958 on and the
                // three named here already contain it, and a second would make a syllable that no
                // one types.
                if (random.bounded(12) == 0 && letter < u'\u0958' && letter != u'\u0929' && letter != u'\u0931'
                    && letter != u'\u0934')
                    word.append(u'\u093C');
            }
            // The two values past the end of the list stand for no vowel sign. With 10 signs, 0 to
            // 9 pick a sign, 10 makes a dead letter in the last syllable, and 11 leaves the
            // inherent a; 10 in an earlier syllable also leaves the a.
            const int sign = random.bounded(int(letters.signs.size()) + 2);
            if (sign < letters.signs.size()) {
                word.append(letters.signs[sign]);
            } else if (sign == letters.signs.size() && s == syllables - 1) {
                // Only the last syllable may end in a virama. Earlier in the word it would join
                // the cluster to the next syllable's consonants and make a longer cluster than the
                // three letters meant here.
                word.append(u'\u094D');
                // Skips the marks, since a dead letter has no vowel for an anusvara, candrabindu
                // or visarga to go with.
                continue;
            }
        }
        // Three of the eight values add a mark and five add none, so a syllable never has two
        // marks.
        const int mark = random.bounded(8);
        if (mark == 0)
            word.append(u'\u0902');
        else if (mark == 1)
            word.append(u'\u0901');
        else if (mark == 2)
            word.append(u'\u0903');
    }
    // The test compares the word with the output of toUnicode character by character, and that
    // output is in NFC. A na followed by a separate nukta, for instance, must become the single ऩ
    // here or the comparison would fail.
    return word.normalized(QString::NormalizationForm_C);
}

// The Kruti Dev codes of a kind, typed ones only.
QList<QChar> codesOf(std::string_view kind, bool typedOnly = true)
{
    // The codes keep the order of the layout, so with a fixed seed the random test picks the same
    // ones as long as the layout stays the same.
    QList<QChar> codes;
    for (const hindi::LayoutRow& row : hindi::krutiDevLayout()) {
        // With typedOnly false, the codes that are read but never written come along too.
        if (row.kind == kind && (row.typed || !typedOnly))
            codes.append(QChar(row.code));
    }
    return codes;
}

} // namespace

// Qt Test runs the private slots as tests in the order of their declaration. A slot named like a
// test with _data added is not a test itself: it runs first and supplies the rows, and the test
// then runs once for each row. The two names must change together, or the test loses its rows and
// QFETCH fails.
class TestConversion : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void readsKrutiDevText_data();
    void readsKrutiDevText();
    void writesKrutiDevText_data();
    void writesKrutiDevText();
    void unicodeRoundTrips_data();
    void unicodeRoundTrips();
    void typedKrutiDevRoundTrips_data();
    void typedKrutiDevRoundTrips();
    void everyCodeOfTheLayoutConverts_data();
    void everyCodeOfTheLayoutConverts();
    void aTypedCodeIsWrittenForWhatItDraws_data();
    void aTypedCodeIsWrittenForWhatItDraws();
    void randomUnicodeSyllablesRoundTrip();
    void randomKrutiDevSyllablesRoundTrip();
    void nuktaLettersInEitherForm_data();
    void nuktaLettersInEitherForm();
    void joinersAskForTheForm_data();
    void joinersAskForTheForm();
    void problemsAreReportedWhereTheyAre_data();
    void problemsAreReportedWhereTheyAre();
    void problemsNameTheCharacter();
    void takesTimeInProportionToTheText_data();
    void takesTimeInProportionToTheText();
};

void TestConversion::readsKrutiDevText_data()
{
    // Both kinds of rows, because toUnicode has to understand read-only spellings as well.
    addPairs();
}

// Reading is checked against the table and not by a round trip, so a mistake that both converters
// make in the same way still shows up here.
void TestConversion::readsKrutiDevText()
{
    QFETCH(QString, kruti);
    QFETCH(QString, unicode);
    const hindi::Converted converted = hindi::toUnicode(kruti);
    QVERIFY2(converted.problems.isEmpty(), qPrintable(problemsOf(converted, kruti)));
    // The table's text is brought to NFC first, so a row with a nukta letter passes however that
    // letter is stored in the source.
    QCOMPARE(converted.text, unicode.normalized(QString::NormalizationForm_C));
    QCOMPARE(converted.text, converted.text.normalized(QString::NormalizationForm_C));
}

void TestConversion::writesKrutiDevText_data()
{
    addPairs();
}

// Checks both promises of the Typing column. For उत्तर प्रदेश the row "mÙkj izns'k" must be
// written exactly, while "mRrj izns'k", which reads the same, must not be what comes out.
void TestConversion::writesKrutiDevText()
{
    QFETCH(QString, kruti);
    QFETCH(QString, unicode);
    QFETCH(bool, typed);
    const hindi::Converted converted = hindi::toKrutiDev(unicode);
    QVERIFY2(converted.problems.isEmpty(), qPrintable(problemsOf(converted, unicode)));
    // The inequality keeps the table honest: if the converter begins to write a spelling marked
    // ReadOnly, the row fails until it is marked Typed.
    if (typed)
        QCOMPARE(converted.text, kruti);
    else
        QVERIFY2(converted.text != kruti, qPrintable(converted.text + QStringLiteral(" is typed, not only read")));
}

void TestConversion::unicodeRoundTrips_data()
{
    addPairs();
}

// Nothing may be lost on the way from Unicode to Kruti Dev text and back. Read-only rows take part
// as well, since only their Unicode is used and their own spelling doesn't matter.
void TestConversion::unicodeRoundTrips()
{
    QFETCH(QString, unicode);
    // A text that is not in NFC could not come back unchanged, so the trip starts from the form
    // that toUnicode gives.
    const QString nfc = unicode.normalized(QString::NormalizationForm_C);
    const RoundTrip trip = roundTrip(nfc);
    QVERIFY2(trip.kruti.problems.isEmpty(), qPrintable(problemsOf(trip.kruti, nfc)));
    // The second conversion's problems are described against trip.kruti.text, the text it read.
    QVERIFY2(trip.unicode.problems.isEmpty(), qPrintable(problemsOf(trip.unicode, trip.kruti.text)));
    QCOMPARE(trip.unicode.text, nfc);
}

void TestConversion::typedKrutiDevRoundTrips_data()
{
    // Only typed rows can return to the same Kruti Dev text; "mRrj izns'k" would come back as
    // "mÙkj izns'k".
    addPairs(true);
}

// The way round that roundTrip doesn't cover: it starts and ends in Kruti Dev text and so demands
// the very same codes, not just a text that reads alike.
void TestConversion::typedKrutiDevRoundTrips()
{
    QFETCH(QString, kruti);
    const hindi::Converted unicode = hindi::toUnicode(kruti);
    const hindi::Converted back = hindi::toKrutiDev(unicode.text);
    QVERIFY(unicode.problems.isEmpty() && back.problems.isEmpty());
    QCOMPARE(back.text, kruti);
}

void TestConversion::everyCodeOfTheLayoutConverts_data()
{
    QTest::addColumn<QChar>("code");
    // The format's %s reads up to a NUL, so a row's kind must view a whole string literal and not
    // a part of one. The code point in the name tells apart the codes of one kind.
    for (const hindi::LayoutRow& row : hindi::krutiDevLayout())
        QTest::addRow("%s U+%04X", row.kind.data(), unsigned(row.code)) << QChar(row.code);
}

// Each code, alone or beside a letter, makes Devanagari without a problem, which is written back
// as Kruti Dev text that reads the same.
void TestConversion::everyCodeOfTheLayoutConverts()
{
    // Many codes mean nothing alone, so the test looks for the first neighbourhood in which the
    // code reads without a problem and judges it there. It fails only if none of the four samples
    // works.
    QFETCH(QChar, code);
    const QString c(code);
    // After a ka suits a vowel sign or a reph: k alone has no letter, but "dk" reads का. Before a
    // ka suits a half form or the short i: "Ld" reads स्क and "fd" reads कि. Before a na is a last
    // chance for a code that does not go with ka.
    for (const QString& sample : {c, QStringLiteral("d") + c, c + QStringLiteral("d"), c + QStringLiteral("u")}) {
        const hindi::Converted unicode = hindi::toUnicode(sample);
        // A problem here only means that the code doesn't belong in this place, so the next sample
        // is tried.
        if (!unicode.problems.isEmpty())
            continue;
        // Shows that the code added something. For "dk" the text without k is क, which must differ
        // from का; a code that was dropped in silence would give the same text twice.
        QVERIFY2(unicode.text != hindi::toUnicode(QString(sample).remove(code)).text, qPrintable(sample));
        // Compared in Unicode and not with the sample, because a read-only code comes back as a
        // different spelling.
        const RoundTrip trip = roundTrip(unicode.text);
        QVERIFY2(trip.kruti.problems.isEmpty(), qPrintable(problemsOf(trip.kruti, unicode.text)));
        QCOMPARE(trip.unicode.text, unicode.text);
        // One good sample is enough; the later ones may well put the code where it can't stand.
        return;
    }
    QFAIL(qPrintable(QStringLiteral("no syllable with '%1' reads without a problem").arg(c)));
}

void TestConversion::aTypedCodeIsWrittenForWhatItDraws_data()
{
    QTest::addColumn<QChar>("code");
    // These kinds can stand alone. Half forms and vowel signs are left out because without a
    // letter they are reported as NoLetter.
    for (const std::string_view kind : {"vowel", "consonant", "conjunct", "Devanagari digit", "digit", "punctuation"}) {
        for (const QChar code : codesOf(kind))
            QTest::addRow("%s U+%04X", kind.data(), code.unicode()) << code;
    }
}

// Stricter than everyCodeOfTheLayoutConverts: the same single code must come back, not some other
// spelling of the text. The } for द्व, for example, must not return as a half da and a va.
void TestConversion::aTypedCodeIsWrittenForWhatItDraws()
{
    QFETCH(QChar, code);
    const hindi::Converted unicode = hindi::toUnicode(QString(code));
    QVERIFY(unicode.problems.isEmpty());
    QCOMPARE(hindi::toKrutiDev(unicode.text).text, QString(code));
}

void TestConversion::randomUnicodeSyllablesRoundTrip()
{
    // A fixed seed makes the same words in each run, so a failure can be repeated.
    QRandomGenerator random(20240601);
    const Letters letters = layoutLetters();
    // Guards against a layout whose kinds no longer match the names in layoutLetters. The letters
    // added by hand would still give 11 consonants and 6 vowels, so the limits of 30 and 8 lie
    // above them; the signs would be empty, and pick or the choice of a sign would have little or
    // nothing to choose from.
    QVERIFY(letters.consonants.size() > 30 && letters.vowels.size() > 8 && letters.signs.size() > 8);
    for (int i = 0; i < 5000; ++i) {
        // The word is its own expected result, as it is made in the NFC form that toUnicode
        // returns.
        const QString word = randomWord(random, letters);
        const RoundTrip trip = roundTrip(word);
        QVERIFY2(trip.kruti.problems.isEmpty(), qPrintable(word + u'\n' + problemsOf(trip.kruti, word)));
        QVERIFY2(trip.unicode.problems.isEmpty(),
            qPrintable(word + u' ' + trip.kruti.text + u'\n' + problemsOf(trip.unicode, trip.kruti.text)));
        // The message shows the word, its Kruti Dev text and what was read back, which tells in
        // which of the two directions the text changed.
        QVERIFY2(trip.unicode.text == word, qPrintable(word + u' ' + trip.kruti.text + u' ' + trip.unicode.text));
    }
}

// Syllables typed from the layout's pieces, in every way the keys allow: a short i or not, half
// forms, a letter or conjunct, a nukta, a rakar, a vowel sign, a reph, an anusvara.
void TestConversion::randomKrutiDevSyllablesRoundTrip()
{
    // The syllable is built in typing order: short i, half forms, letter, nukta, rakar, vowel
    // sign, reph, anusvara. The seed is fixed so that a failing syllable turns up again in the
    // next run.
    QRandomGenerator random(20240602);
    // Read-only codes are wanted here, because toUnicode must accept them in any combination; that
    // is also why the Kruti Dev text itself is never compared below.
    const QList<QChar> halves = codesOf("half form", false);
    QList<QChar> fulls = codesOf("consonant", false);
    const QList<QChar> signs = codesOf("vowel sign", false);
    auto pick = [&random](const QList<QChar>& list) { return list[random.bounded(int(list.size()))]; };
    for (int i = 0; i < 5000; ++i) {
        QString kruti;
        const bool shortI = random.bounded(4) == 0;
        // The short i goes in front of the whole cluster, half forms included, as in "fLFkfr" for
        // स्थिति.
        if (shortI)
            kruti.append(u'f');
        // None, one or two half forms, so a cluster has up to three letters before a rakar adds
        // its ra.
        for (int h = random.bounded(3); h > 0; --h)
            kruti.append(pick(halves));
        kruti.append(pick(fulls));
        // The nukta belongs to the full letter and has to come right after it, before a rakar or a
        // vowel sign.
        if (random.bounded(10) == 0)
            kruti.append(u'+');
        if (random.bounded(8) == 0)
            kruti.append(u'z');
        // A syllable that began with a short i already has its vowel sign; another one would be
        // reported as SecondVowelSign.
        if (!shortI && random.bounded(2) == 0) {
            const QChar sign = pick(signs);
            // An f at this place would be the short i of a following letter, and there is none.
            // The syllable then simply goes without a sign.
            if (sign != u'f')
                kruti.append(sign);
        }
        // The reph is typed after the vowel sign and before the anusvara, as in "dk;ksZa" for
        // कार्यों.
        if (random.bounded(6) == 0)
            kruti.append(u'Z');
        if (random.bounded(6) == 0)
            kruti.append(u'a');
        const hindi::Converted unicode = hindi::toUnicode(kruti);
        QVERIFY2(unicode.problems.isEmpty(), qPrintable(kruti + u'\n' + problemsOf(unicode, kruti)));
        QCOMPARE(unicode.text, unicode.text.normalized(QString::NormalizationForm_C));
        // Starts from the Unicode that was just read, not from the random codes. Whatever spelling
        // is written for it may differ from kruti, but it has to read as the same text.
        const RoundTrip trip = roundTrip(unicode.text);
        QVERIFY2(trip.kruti.problems.isEmpty() && trip.unicode.problems.isEmpty(), qPrintable(kruti));
        QVERIFY2(trip.unicode.text == unicode.text,
            qPrintable(kruti + u' ' + unicode.text + u' ' + trip.kruti.text + u' ' + trip.unicode.text));
    }
}

void TestConversion::nuktaLettersInEitherForm_data()
{
    QTest::addColumn<QChar>("letter");
    // The same letters as those layoutLetters adds by hand; each has a canonical decomposition
    // into a letter and a nukta.
    for (const QChar c : QStringView(u"\u0929\u0931\u0934\u0958\u0959\u095A\u095B\u095C\u095D\u095E\u095F"))
        QTest::addRow("U+%04X", c.unicode()) << c;
}

// A nukta letter in one code point or as the letter and the nukta is written alike, and reads
// back in NFC: ऩ ऱ ऴ composed, क़ to य़ as the letter and the nukta.
void TestConversion::nuktaLettersInEitherForm()
{
    QFETCH(QChar, letter);
    // An aa sign follows, so the nukta stands inside the syllable and its place before the vowel
    // sign is tested too.
    const QString word = QString(letter) + QChar(u'\u093E');
    const QString decomposed = word.normalized(QString::NormalizationForm_D);
    // Makes sure that the two inputs really differ: U+0958 with U+093E decomposes into U+0915,
    // U+093C and U+093E, three characters instead of two.
    QCOMPARE(decomposed.size(), 3);
    const hindi::Converted composed = hindi::toKrutiDev(word);
    QVERIFY(composed.problems.isEmpty());
    QCOMPARE(composed.text, hindi::toKrutiDev(decomposed).text);
    // The expected text depends on the letter, as NFC composes ऩ but leaves क़ as two code points;
    // normalising the word covers both cases.
    QCOMPARE(hindi::toUnicode(composed.text).text, word.normalized(QString::NormalizationForm_C));
}

void TestConversion::joinersAskForTheForm_data()
{
    QTest::addColumn<QString>("unicode");
    QTest::addColumn<QString>("kruti");
    QTest::newRow("ZWJ asks for the half form") << QStringLiteral("उत्\u200Dतर") << QStringLiteral("mRrj");
    // Without the joiner this is written with the rakar, as in "xzke" for ग्राम; with it, a half
    // ga and a full ra are written.
    QTest::newRow("ZWJ before a final ra") << QStringLiteral("ग्\u200Dर") << QStringLiteral("Xj");
    // Here ~ is the virama after a full ta, so the two letters stand side by side and no half form
    // is used.
    QTest::newRow("ZWNJ asks for the virama shown") << QStringLiteral("उत्\u200Cतर") << QStringLiteral("mr~rj");
    QTest::newRow("without either, the conjunct") << QStringLiteral("उत्तर") << QStringLiteral("mÙkj");
}

void TestConversion::joinersAskForTheForm()
{
    QFETCH(QString, unicode);
    QFETCH(QString, kruti);
    const hindi::Converted converted = hindi::toKrutiDev(unicode);
    // A joiner is a request to the converter and has no code of its own, so it must not be
    // reported as a character that can't be written.
    QVERIFY(converted.problems.isEmpty());
    QCOMPARE(converted.text, kruti);
    // The joiner asked for a drawing: the letters read back without it.
    QCOMPARE(hindi::toUnicode(kruti).text, QString(unicode).remove(u'\u200D').remove(u'\u200C'));
}

void TestConversion::problemsAreReportedWhereTheyAre_data()
{
    // Tells which converter the row is for, and so whether the input is Kruti Dev text or Unicode.
    QTest::addColumn<bool>("toUnicode");
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("output");
    // The enum is passed as an int, which QFETCH and QCOMPARE handle without a metatype.
    QTest::addColumn<int>("kind");
    // An index into the input in UTF-16 units, starting at 0, not into the output.
    QTest::addColumn<int>("position");
    using Kind = hindi::Problem::Kind;
    // Gives each row its values in the order of the columns and turns the kind into the int that
    // the column holds.
    auto row = [](const char* name, bool toUnicode, const QString& input, const QString& output, Kind kind, int at) {
        QTest::newRow(name) << toUnicode << input << output << int(kind) << at;
    };
    // The j, k, e and the space take 0 to 3, so the sign is at 4. It is copied into the output
    // unchanged.
    row("Kruti Dev: no code of the layout", true, "jke × yky", "राम × लाल", Kind::NotInLayout, 4);
    row("Kruti Dev: a vowel sign after a space", true, "jke k", "राम ा", Kind::NoLetter, 4);
    // The half sa is still read, as स with a visible virama, but reported because no letter
    // follows to complete it.
    row("Kruti Dev: a half form at the end", true, "jkeL", "रामस्", Kind::NoLetter, 3);
    row("Kruti Dev: a half form before a space", true, "L jke", "स् राम", Kind::NoLetter, 0);
    row("Kruti Dev: a short i with no letter", true, "f jke", "ि राम", Kind::NoLetter, 0);
    // With no syllable to sit on, the reph leaves its ra and virama in the text.
    row("Kruti Dev: a reph with no syllable", true, "Z", "र्", Kind::NoLetter, 0);
    row("Kruti Dev: a virama after a vowel", true, "v~", "अ्", Kind::NoLetter, 1);
    // The first sign, at 1, is in order; the report points to the second, at 2, and both stay in
    // the text.
    row("Kruti Dev: a second vowel sign", true, "dkh", "काी", Kind::SecondVowelSign, 2);
    row("Kruti Dev: a short i and a second sign", true, "fdk", "किा", Kind::SecondVowelSign, 2);
    // The Z at 3 makes the reph, and the one at 4 is reported. The output has a single reph,
    // whereas the repeated anusvara in the next row stays in the text.
    row("Kruti Dev: two rephs", true, "/keZZ", "धर्म", Kind::SignRepeated, 4);
    row("Kruti Dev: two anusvaras", true, "daa", "कंं", Kind::SignRepeated, 2);
    row("Kruti Dev: a Devanagari letter", true, "jke क", "राम क", Kind::NotInLayout, 4);
    row("Unicode: a Latin letter", false, "राम B", "jke B", Kind::CannotWrite, 4);
    row("Unicode: a letter the layout lacks", false, "ॐ नमः", "ॐ ue%", Kind::CannotWrite, 0);
    // Only the sign is reported, at 1: the ka before it is written as d, and the sign is copied as
    // it is.
    row("Unicode: a vowel sign the layout lacks", false, "कॆ", "dॆ", Kind::CannotWrite, 1);
    row("Unicode: a sign after a space", false, "राम ि", "jke f", Kind::NoLetter, 4);
    // Kruti Dev text has one code, %, for the colon and the visarga, and after a letter it reads
    // as a visarga. The colon is therefore written but reported, as reading it back would give
    // नामः.
    row("Unicode: a colon after a letter", false, "नाम: राम", "uke% jke", Kind::ReadsAsVisarga, 3);
    // Each danda is written as A, and two of them together read as one double danda. The report is
    // on the second, at 4, where the meaning changes.
    row("Unicode: a danda after a danda", false, "राम।।", "jkeAA", Kind::ReadsAsDoubleDanda, 4);
    // Written as A and then AA, which reads from the left as a double danda and a single one: the
    // other way round from the input.
    row("Unicode: a danda before a double danda", false, "।॥", "AAA", Kind::ReadsAsDoubleDanda, 1);
    // The emoji takes two UTF-16 units but must give one problem, at the first of them.
    row("Unicode: a character outside the BMP", false, "राम 😀", "jke 😀", Kind::CannotWrite, 4);
}

void TestConversion::problemsAreReportedWhereTheyAre()
{
    QFETCH(bool, toUnicode);
    QFETCH(QString, input);
    QFETCH(QString, output);
    QFETCH(int, kind);
    QFETCH(int, position);
    // The fetched bool has the same name as the converter, so the call needs its hindi:: prefix.
    const hindi::Converted converted = toUnicode ? hindi::toUnicode(input) : hindi::toKrutiDev(input);
    // Nothing is left out: what could not be converted stands in the text.
    QCOMPARE(converted.text, output);
    // QCOMPARE leaves the function when it fails, so first() below is never called on an empty
    // list. A second report for the same mistake is a failure too.
    QCOMPARE(converted.problems.size(), 1);
    QCOMPARE(int(converted.problems.first().kind), kind);
    QCOMPARE(converted.problems.first().position, position);
}

// Looks only for the character and its code point in the message, so the wording around them may
// change without breaking the test.
void TestConversion::problemsNameTheCharacter()
{
    const QString kruti = QStringLiteral("jke × yky");
    const hindi::Converted converted = hindi::toUnicode(kruti);
    QCOMPARE(converted.problems.size(), 1);
    // describe gets the text that was converted, since a problem holds a position and the
    // character is looked up there.
    const QString message = hindi::describe(converted.problems.first(), kruti);
    QVERIFY2(message.contains(QStringLiteral("'×' (U+00D7)")), qPrintable(message));
    const QString emoji = QStringLiteral("राम 😀");
    // value(0) gives a default problem if the list is empty, so a missing report ends in a failed
    // check instead of an invalid access. The message must join the surrogate pair and name
    // U+1F600, not one of its halves.
    const QString wide = hindi::describe(hindi::toKrutiDev(emoji).problems.value(0), emoji);
    QVERIFY2(wide.contains(QStringLiteral("'😀' (U+1F600)")), qPrintable(wide));
}

void TestConversion::takesTimeInProportionToTheText_data()
{
    QTest::addColumn<bool>("toUnicode");
    // The directions are timed in separate rows, so the name of a failing row tells which
    // converter is slow.
    QTest::newRow("to Unicode") << true;
    QTest::newRow("to Kruti Dev") << false;
}

// Sixteen times the text takes about sixteen times as long: well under the 256 times that a cost
// growing with the square of the length would take.
void TestConversion::takesTimeInProportionToTheText()
{
    QFETCH(bool, toUnicode);
    QString unicode;
    // All the rows joined with spaces make a text that exercises each rule in the table, read-only
    // rows included, as only their Unicode is used.
    for (const Pair& pair : pairs())
        unicode += pair.unicode + u' ';
    // For reading, the input is made by the other converter, so both directions are timed on the
    // same content.
    const QString text = toUnicode ? hindi::toKrutiDev(unicode).text : unicode;
    // Other work on the machine can only make a run slower, so the best of three is closest to the
    // real cost.
    auto fastest = [toUnicode](const QString& input) {
        qint64 best = std::numeric_limits<qint64>::max();
        for (int run = 0; run < 3; ++run) {
            QElapsedTimer timer;
            timer.start();
            const hindi::Converted converted = toUnicode ? hindi::toUnicode(input) : hindi::toKrutiDev(input);
            best = std::min(best, timer.nsecsElapsed());
            // Output of less than half the input's length means the converter stopped early or
            // dropped text, and its time would say nothing. The -1 makes the check on both times
            // fail.
            if (converted.text.size() < input.size() / 2)
                return qint64(-1);
        }
        return best;
    };
    // Eight copies make the shorter text long enough to time; the longer one then has 8 * 16 = 128
    // copies.
    const QString small = text.repeated(8);
    const qint64 once = fastest(small);
    const qint64 sixteen = fastest(small.repeated(16));
    // Also catches a time of 0 from a coarse clock, with which the limit below would be 0 as well.
    QVERIFY(once > 0 && sixteen > 0);
    // The limit of 64 lies four times above the 16 of linear growth and four times below the 256
    // of quadratic growth, so timing noise of up to about four times in either direction doesn't
    // change the verdict.
    QVERIFY2(sixteen < 64 * once, qPrintable(QStringLiteral("%1 ns, then %2 ns").arg(once).arg(sixteen)));
}

// The guiless main creates a QCoreApplication, so the tests run without a display. The .moc has to
// be included below because the class with Q_OBJECT is declared in a source and not in a header.
QTEST_GUILESS_MAIN(TestConversion)
#include "test_conversion.moc"
