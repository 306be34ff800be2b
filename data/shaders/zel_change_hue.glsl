#version 330 core
// Hair tint: each pixel keeps its brightness and alpha and takes the hue and saturation of
// blend_color, so one grey-ish hair picture serves every hair colour. The colour comes from
// blend_color alone: the vertex colour gives only alpha, as a second tint by a colour laid on the
// vertices turned dark hair flat black. With add_diffuse the vertex colour
// is added to the tinted hair instead, as the other parts of a pointed-at actor brighten.
in vec4 vColour;
in vec2 vTexCoord0;
in vec2 vTexCoord1;

uniform sampler2D uTexture0;
uniform int uHasTexture = 1;
uniform vec2 texel_size = vec2(0.0);
uniform vec4 blend_color = vec4(1.0);
uniform float add_diffuse = 0.0;

out vec4 fragColour;

void main()
{
    vec4 texel = uHasTexture == 1 ? texture(uTexture0, vTexCoord0) : vec4(1.0);
    float grey = dot(texel.rgb, vec3(0.299, 0.587, 0.114));
    // Mid grey maps onto the colour itself; darker and lighter shades follow it.
    vec3 tinted = grey < 0.5 ? blend_color.rgb * (grey * 2.0)
                             : mix(blend_color.rgb, vec3(1.0), (grey - 0.5) * 2.0);
    if (add_diffuse > 0.5) {
        fragColour = vec4(min(tinted + vColour.rgb, vec3(1.0)), texel.a);
    } else {
        fragColour = vec4(tinted, texel.a * vColour.a);
    }
}
